// A Misskey error answer of 4 MiB (a message of 4,000,000 characters) read
// into the one line the error log and the panel get: the JSON is parsed
// whole, the message cut before anything else looks at it.
#include "misskey/misskeyapi.h"

#include <benchmark/benchmark.h>

namespace {

void FailureOfAHugeAnswer(benchmark::State &state) {
    HttpResult result;
    result.status = 400;
    result.error = QStringLiteral("HTTP/1.1 400 Bad Request");
    result.body = "{\"error\":{\"message\":\"refused " + QByteArray(4000000, 'x') +
                  "\",\"code\":\"HOSTILE\",\"id\":\"x\"}}";
    qsizetype length = 0;
    for (auto _ : state)
        length = MisskeyFailure(result, QStringLiteral("notes/create")).size();
    state.counters["line_length"] = double(length);
}
BENCHMARK(FailureOfAHugeAnswer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
