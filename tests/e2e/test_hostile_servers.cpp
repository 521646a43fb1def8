// Zentrel against servers that answer like a broken or hostile Mastodon:
// whatever they do, SIGTERM and Vorlane's close message end it with its
// settings written.
#include "programrun.h"

#include "common/cipher.h"
#include "support/apistandin.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

// This record goes first in both cases, and its Mastodon request is the one that meets the queued
// fault.
const QString EewSample =
    QStringLiteral("0,20140413181612,7,1,20140413181702,20140413224802,20140413224902,福島県沖,289,"
                   "37.30N 141.20E,5.1,60,1.8,3,80.5,153.2,0,123456789,正常,,98");
// The log line expected in the first case carries this record's second field, 20240101170000: it
// is the held-back report that gets logged as not sent.
const QString TrainingRecord = QStringLiteral(
    "1,20240101170000,1,1,20240101170010,20240101170011,20240101170000,千葉県東方沖,340,"
    "35.70N 140.80E,5.0,40,3.0,4,12.0,21.5,0,,正常,,90");
const QString MastodonToken = QStringLiteral("StandinMastodonAccessToken0123456789");
// The whole end, whatever the servers do.
constexpr int EndWithinMs = 25000;

bool waitFor(const std::function<bool()> &condition) {
    return WaitUntil(condition, 30000);
}

// Matches the start of the path, so whatever follows it, such as a suffix, makes no difference.
// Requests answered with a fault count too.
int requestsTo(const ApiStandin &standin, const QString &pathStart) {
    int found = 0;
    for (const QJsonObject &r : standin.requests())
        found += r[QStringLiteral("path")].toString().startsWith(pathStart) ? 1 : 0;
    return found;
}

ApiStandin::Options standinOptions(const QString &service, const QString &certDir) {
    ApiStandin::Options o;
    o.service = service;
    o.certDir = certDir;
    // Longer than EndWithinMs: a Zentrel that sat out the 60 s stall would miss the 25 s allowed
    // for its end.
    o.stallSeconds = 60;
    return o;
}

// Twitter's token pair, a long age limit (a report may wait for minutes) and
// a Mastodon account on the stand-in, on.
void writeSettings(const ProgramRun &run, const ApiStandin &mastodon) {
    QFile file(run.settingsPath());
    // A failed ASSERT leaves only this function, not the test that called it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Here arg() applies to the second literal alone, so a percent sign in the MainForm section is
    // left untouched. The token goes in encrypted, as the consumer secret does in environment().
    file.write(
        (ApiStandin::authorizedMainFormSection() +
         QStringLiteral(
             "\n[Contents]\nKMMEnabled=0\n\n[Twitter]\nApi=1.1\n\n[Posting]\nStaleAfter=600\n\n"
             "[Mastodon]\nEnabled=1\nHost=%1\nAccessToken=%2\n"
             "Visibility=public\nAccount=@zentrel\n")
             .arg(mastodon.host(), EncryptText(MastodonToken)))
            .toUtf8());
    file.close();
    run.giveAway(run.settingsPath());
}

struct CloseCase {
    const char *name;
    QStringList mastodonFaults; // for its statuses
    bool bySignal;              // SIGTERM; else Vorlane's close message
    bool secondRecord;          // one more report, held back behind the first
    const char *errorLogHas;
};

TEST(HostileServers, ClosingEndsZentrelWithItsSettingsWhateverTheServerDoes) {
    for (const CloseCase &c : {
             CloseCase{"SIGTERM while a report waits out a 429 that asks for ages",
                       {QStringLiteral("ratelimit:Retry-After=1000000000000")},
                       true,
                       true,
                       "-Posting.Mastodon:終了したため送信しません: EEW 20240101170000 第1報"},
             CloseCase{"the close message while a request stalls on the wire",
                       {QStringLiteral("stall")},
                       false,
                       false,
                       "-Mastodon.PostStatus:"},
         }) {
        SCOPED_TRACE(c.name);
        QTemporaryDir certs;
        ApiStandin twitter(standinOptions(QStringLiteral("twitter"), certs.path()));
        ApiStandin mastodon(standinOptions(QStringLiteral("mastodon"), certs.path()));
        ProgramRun run(&twitter);
        writeSettings(run, mastodon);
        QProcess *zentrel = run.start();
        ASSERT_TRUE(run.waitForSocket());
        // The faults are for the statuses: the instance's limits are asked first.
        ASSERT_TRUE(waitFor([&] { return requestsTo(mastodon, "/api/v2/instance") == 1; }));
        mastodon.queueFaults(c.mastodonFaults);

        ASSERT_EQ(run.sim({"record", EewSample, "wait", "300"}), 0);
        // The first report must have met its fault before the next step, or the close would come
        // too early to test anything.
        ASSERT_TRUE(waitFor([&] { return requestsTo(mastodon, "/api/v1/statuses") == 1; }));
        if (c.secondRecord) {
            ASSERT_EQ(run.sim({"record", TrainingRecord, "wait", "300"}), 0);
            // Twitter's count shows that the second record was handled: one update per record
            // makes 2. Mastodon's count cannot show it, since that report is held back there.
            ASSERT_TRUE(waitFor([&] { return requestsTo(twitter, "/1.1/statuses/update") == 2; }));
            QThread::msleep(500); // the report reaches Mastodon's wait
        }

        QElapsedTimer closing;
        closing.start();
        if (c.bySignal)
            ::kill(pid_t(zentrel->processId()), SIGTERM);
        else
            ASSERT_EQ(run.sim({"close"}), 0);
        // Replaces the default 15 s of waitForEnd().
        ASSERT_TRUE(ProgramRun::waitForEnd(zentrel, EndWithinMs))
            << "still running after " << closing.elapsed() << " ms";
        // A process killed by an unhandled SIGTERM would show as CrashExit, so this proves an
        // orderly end.
        EXPECT_EQ(zentrel->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(zentrel->exitCode(), 0);

        const QString ini = run.readAppFile(QStringLiteral("Zentrel.ini"));
        // The settings are written again at the end, so the token, the Mastodon account and the
        // age limit must all have survived being read and saved.
        EXPECT_TRUE(ini.contains(QStringLiteral("AccessToken=") + ApiStandin::AccessToken));
        EXPECT_TRUE(ini.contains(QStringLiteral("[Mastodon]\nEnabled=1\nHost=") + mastodon.host()))
            << ini.toStdString();
        EXPECT_TRUE(ini.contains(QStringLiteral("StaleAfter=600")));
        const QString errors = run.readAppFile(QStringLiteral("ZentrelError.log"));
        EXPECT_TRUE(errors.contains(QString::fromUtf8(c.errorLogHas))) << errors.toStdString();
        // The one request is the first report's. A second would be a retry, or the held-back
        // report slipping out during the close.
        EXPECT_EQ(requestsTo(mastodon, "/api/v1/statuses"), 1) << "nothing sent after the close";
    }
}

} // namespace
