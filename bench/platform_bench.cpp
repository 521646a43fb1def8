// Time from a sender's write on the message socket to the handler on the UI thread.
#include "platform/linkframe.h"
#include "platform/messagesender.h"
#include "platform/messageserver.h"
#include "platform/runtimedir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// One message per connection, as vorlane-sim sends them: connect, write 24 bytes, close.
void BM_MessageSocketSendToHandler(benchmark::State &state) {
    QTemporaryDir base;
    const QString dir = base.filePath(QStringLiteral("run"));
    QString error;
    EnsurePrivateDir(dir, error);
    const QString path = dir + QLatin1Char('/') + MessageServer::socketName();
    MessageServer server;
    if (!server.listen(path, error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    QElapsedTimer clock;
    qint64 handledAt = 0;
    bool handled = false;
    // The handler runs inside processEvents on this same thread, so handled and handledAt need no
    // lock. The time is taken here, before control returns to the waiting loop.
    QObject::connect(&server, &MessageServer::messageReceived, [&](const LinkFrame &) {
        handledAt = clock.nsecsElapsed();
        handled = true;
    });
    std::vector<double> micros;
    QEventLoop loop;
    for (auto _ : state) {
        handled = false;
        // Started before the send, so connecting and writing count towards the latency.
        clock.start();
        SendLinkFrames(path, {{0x43F, 0, 0}}, error);
        // processEvents sleeps until some event arrives, which may be the new connection and not
        // yet the message; hence the flag is tested again after each wake-up.
        while (!handled)
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        micros.push_back(double(handledAt) / 1000.0);
    }
    // The percentiles are read by position, so the samples must be in order. With 1000 samples p50
    // is index 500 and p99 index 990; with a single one all three counters are index 0.
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["max_us"] = micros.back();
}
// Waiting in the event loop uses hardly any CPU time, so wall time has to decide the iteration
// count and the reported figure.
BENCHMARK(BM_MessageSocketSendToHandler)->UseRealTime();

void BM_DecodeFrames(benchmark::State &state) {
    QByteArray bytes;
    // All 1000 frames go into one buffer, with the last field running from 0 down to -999, so
    // negative values are decoded too.
    for (int i = 0; i < 1000; ++i)
        bytes += EncodeFrame({0x43F, quint64(i), -i});
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeFrames(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_DecodeFrames);

} // namespace

// The event loop and the socket notifications need a QCoreApplication, which BENCHMARK_MAIN would
// not create.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
