// Time the feed takes from a WebSocket frame's text to what is posted of it:
// reading a warning, reading a large earthquake information, and a warning
// on through the EEW template.
#include "common/appdir.h"
#include "common/clock.h"
#include "compose/defaults.h"
#include "compose/tweetcomposer.h"
#include "compose/tweettemplate.h"
#include "feed/p2pmessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The API documentation's example warning, with the id and time the server adds.
const char *const Warning =
    R"({"id":"62f3d9a4f0f2c1a0d0000001","code":556,"time":"2022/08/11 00:53:24.512",)"
    R"("cancelled":false,"earthquake":{"condition":"","hypocenter":{"name":"宗谷地方北部",)"
    R"("reduceName":"北海道道北","latitude":44.9,"longitude":142.1,"depth":10.0,"magnitude":5.5},)"
    R"("originTime":"2022/08/11 00:53:00","arrivalTime":"2022/08/11 00:53:10"},)"
    R"("issue":{"time":"2022/08/11 00:53:24","eventId":"20220811005302","serial":"1"},)"
    R"("areas":[{"pref":"北海道道北","name":"上川地方北部","scaleFrom":45.0,"scaleTo":45.0,)"
    R"("kindCode":"11","arrivalTime":null}]})";

// A 各地の震度に関する情報 of a strong earthquake: 2000 observation points.
QString largeInformation() {
    QJsonArray points;
    // Points 0 to 4 get scale 70; the rest cycle through 30, 40 and 50 by i % 3, so i = 5 gives
    // 50, i = 6 gives 30 and i = 7 gives 40.
    for (int i = 0; i < 2000; ++i)
        points.append(QJsonObject{{QStringLiteral("pref"), QStringLiteral("石川県")},
                                  {QStringLiteral("addr"), QStringLiteral("観測点%1").arg(i)},
                                  {QStringLiteral("isArea"), false},
                                  {QStringLiteral("scale"), i < 5 ? 70 : 30 + (i % 3) * 10}});
    // maxScale repeats the 70 of the first five points, so the message agrees with itself; change
    // both together.
    const QJsonObject message{
        {QStringLiteral("id"), QStringLiteral("62f3da1ff0f2c1a0d0000006")},
        {QStringLiteral("code"), 551},
        {QStringLiteral("time"), QStringLiteral("2024/01/01 16:20:27.354")},
        {QStringLiteral("issue"),
         QJsonObject{{QStringLiteral("time"), QStringLiteral("2024/01/01 16:20:00")},
                     {QStringLiteral("type"), QStringLiteral("DetailScale")}}},
        {QStringLiteral("earthquake"),
         QJsonObject{{QStringLiteral("time"), QStringLiteral("2024/01/01 16:10:00")},
                     {QStringLiteral("maxScale"), 70},
                     {QStringLiteral("domesticTsunami"), QStringLiteral("Warning")}}},
        {QStringLiteral("points"), points}};
    // Compact output has no indentation or line breaks, so the parser's time goes to content and
    // not to white space. The JSON goes back to a QString because ReadP2PText takes text.
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

// The text and the time zone are made before the loop, so only ReadP2PText is timed. DoNotOptimize
// uses the resulting line, which keeps the compiler from dropping the call.
void ReadWarning(benchmark::State &state) {
    const QString text = QString::fromUtf8(Warning);
    const QTimeZone local = QTimeZone::systemTimeZone();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadP2PText(text, local).line);
}
BENCHMARK(ReadWarning);

// Building the 2000 points costs far more than a small message, so it is done once, ahead of the
// timed loop.
void ReadLargeInformation(benchmark::State &state) {
    const QString text = largeInformation();
    const QTimeZone local = QTimeZone::systemTimeZone();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadP2PText(text, local).line);
    // Counts UTF-8 bytes and not the QString's UTF-16 units: 石川県 is 3 units but 9 bytes. It runs
    // after the loop, so the conversion is not timed.
    state.counters["bytes"] = double(text.toUtf8().size());
}
BENCHMARK(ReadLargeInformation);

void WarningToText(benchmark::State &state) {
    QTemporaryDir dir;
    SetAppDir(dir.path());
    // A clock fixed one second after the warning's issue time (00:53:24) gives every iteration and
    // every run the same "now", whatever the real date is.
    const FixedClock clock(QDateTime(QDate(2022, 8, 11), QTime(0, 53, 25)));
    const ComposeContext context{clock, DefaultAreaCode, DefaultGoogleMapsURL(), dir.path()};
    const QString text = QString::fromUtf8(Warning);
    // The stored template is turned into entries once; its parsing is not part of the figure.
    const QStringList entries = TemplateFromStored(DefaultEEWTemplateStored());
    const QTimeZone local = QTimeZone::systemTimeZone();
    for (auto _ : state) {
        // Reading is repeated inside the loop, so this figure includes the work ReadWarning
        // measures; the difference between the two is roughly the cost of composing.
        const FeedReport report = ReadP2PText(text, local);
        benchmark::DoNotOptimize(ComposeEEWTweet(report.line, entries, context, {})->text);
    }
}
BENCHMARK(WarningToText);

} // namespace

// Supplies main() and makes no QCoreApplication, so a benchmark added here that needs one, for an
// event loop say, needs a main() of its own as in link_bench.cpp.
BENCHMARK_MAIN();
