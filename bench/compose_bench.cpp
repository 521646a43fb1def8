// Time to turn one record into its output example: items, send conditions,
// tag and template for EEW; items and template for KMM.
#include "common/appdir.h"
#include "common/clock.h"
#include "compose/defaults.h"
#include "compose/tweetcomposer.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct Surroundings {
    QTemporaryDir dir; // error log lands here, should anything fail
    FixedClock clock{QDateTime(QDate(2014, 4, 13), QTime(22, 49, 10))};
    Surroundings() { SetAppDir(dir.path()); }
    ComposeContext context() const {
        return {clock, DefaultAreaCode, DefaultGoogleMapsURL(), dir.path()};
    }
};

void EEWRecord(benchmark::State &state) {
    const Surroundings s;
    const ComposeContext context = s.context();
    const QString record = EEWSampleRecord();
    const QStringList entries = TemplateFromStored(DefaultEEWTemplateStored());
    SendConditions conditions;
    conditions.intensityPosition = 3;
    for (auto _ : state) {
        const std::optional<ComposedTweet> tweet =
            ComposeEEWTweet(record, entries, context, conditions);
        benchmark::DoNotOptimize(OutputExampleText(*tweet));
    }
}
BENCHMARK(EEWRecord);

void KMMRecord(benchmark::State &state) {
    const Surroundings s;
    const ComposeContext context = s.context();
    const QString record = KMMSampleRecord();
    const QStringList entries = TemplateFromStored(DefaultKMMTemplateStored());
    for (auto _ : state)
        benchmark::DoNotOptimize(OutputExampleText(ComposeKMMTweet(record, entries, context)));
}
BENCHMARK(KMMRecord);

} // namespace

BENCHMARK_MAIN();
