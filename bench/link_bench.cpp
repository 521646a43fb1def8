// A data pass over a full list: 31 entries, each read through its own views.
#include "link/linkmessages.h"
#include "link/mmfilestringlist.h"
#include "link/vorlanelink.h"
#include "platform/sharedmemory.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Answers every callback with nothing or an empty value, so the measured time holds the link's own
// work and none of a user interface's.
class QuietHost : public VorlaneLinkHost {
public:
    void OutputMemo(const QString &) override {}
    void addMemoLine(const QString &) override {}
    void showOptionsWindow() override {}
    void closeMainWindow() override {}
    VorlanePopupSet vorlanePopupSet() const override { return {}; }
    void setVorlanePopupSet(const VorlanePopupSet &) override {}
    bool vorlanePopupSelected() const override { return false; }
    void SetVorlanePopupCondition() override {}
};

const QString Record = QStringLiteral("0,20240101161009,3,0,20240101161031,20240101161032,"
                                      "20240101161009,石川県能登地方,390,37.50N 137.30E,7.2,10,"
                                      "4.4,6強,45.2,80.9,0,390391392350,正常,0003,95");

void BM_PopFromMMFFullList(benchmark::State &state) {
    // The process id in the name keeps two benchmark runs at the same time from sharing one
    // mapping.
    const MappingNames names{
        QStringLiteral("/zentrel-bench-%1").arg(QCoreApplication::applicationPid()), QString()};
    TMMFileStringList writer(true, false, names);
    for (int i = 0; i < TMMFileStringList::Capacity; ++i)
        writer.Add(Record);
    // host and queued are declared before link and so outlive it; the lambda holds queued by
    // reference.
    QuietHost host;
    int queued = 0;
    VorlaneLink link(
        host, [&](const QString &) { ++queued; },
        std::make_unique<TMMFileStringList>(false, false, names));
    // Each iteration covers the init message as well as the pass over the list, so the cost of
    // both is in the figure.
    for (auto _ : state) {
        link.handleMessage({WM_LINK_INIT, 0, 0}); // read from entry 0 again
        link.PopFromMMF();
    }
    // Counts entries and not passes: 1000 iterations over 31 entries are 31,000 items, which makes
    // the reported rate one per entry.
    state.SetItemsProcessed(state.iterations() * TMMFileStringList::Capacity);
    QString ignored;
    // A named shared memory object outlasts the process that made it, so the name is removed here
    // or each run would leave one behind.
    SharedMemoryObject::unlink(names.normal, ignored);
}
BENCHMARK(BM_PopFromMMFFullList);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir logs; // the init message writes info-log lines
    // Must come before the benchmarks run, so that the log lines they cause land in the temporary
    // folder.
    qputenv("ZENTREL_APPDIR", QFile::encodeName(logs.path()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
