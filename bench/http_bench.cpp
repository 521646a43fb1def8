// What a server's words cost before they are logged or shown: ServerText on a
// short message and on one of 4,000,000 characters (as a hostile server sends
// it), and an access-log entry of a 4 MiB answer.
#include "common/appdir.h"
#include "http/accesslog.h"
#include "http/servertext.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const QString Forged =
    QStringLiteral("refused\r\n2024/01/01 00:00:00-Info: FORGED.PostStatus:OK\r\n"
                   "\x1b[31mred\x1b[0m\a\b ") +
    QChar(0x202E) + QStringLiteral("evil");

void ShortMessage(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ServerText(Forged));
}
BENCHMARK(ShortMessage);

void HugeMessage(benchmark::State &state) {
    const QString huge = QStringLiteral("refused ") + QString(4000000, QLatin1Char('x'));
    for (auto _ : state)
        benchmark::DoNotOptimize(ServerText(huge));
}
BENCHMARK(HugeMessage)->Unit(benchmark::kMicrosecond);

void AccessLogEntryOfAHugeAnswer(benchmark::State &state) {
    QTemporaryDir dir;
    SetAppDir(dir.path());
    AccessLog log(dir.filePath(QStringLiteral("ZentrelAccess.log")), QStringLiteral("Misskey"));
    log.setEnabled(true);
    AccessLogExchange exchange;
    exchange.method = "POST";
    exchange.url = QStringLiteral("https://misskey.example/api/notes/create");
    exchange.requestBody = QStringLiteral(R"({"i":"token","text":"地震"})");
    exchange.statusLine = QStringLiteral("HTTP/1.1 400 Bad Request");
    exchange.responseBody =
        "{\"error\":{\"message\":\"" + QByteArray(4 * 1024 * 1024, 'x') + "\"}}";
    for (auto _ : state)
        log.logExchange(exchange);
    state.counters["bytes_per_entry"] =
        double(QFile(log.filename()).size()) / double(state.iterations());
}
BENCHMARK(AccessLogEntryOfAHugeAnswer)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
