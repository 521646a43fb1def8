#include "programrun.h"
#include "support/apistandin.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// The first field of a record tells its kind: 0 is posted as an EEW, 1 as training, 3 as a cancel
// and 5 as a 強震モニタ report.
const QString EewSample =
    QStringLiteral("0,20140413181612,7,1,20140413181702,20140413224802,20140413224902,福島県沖,289,"
                   "37.30N 141.20E,5.1,60,1.8,3,80.5,153.2,0,123456789,正常,0001,98");
const QString KmmSample =
    QStringLiteral("5,20140417210548,1,2.5,7,220325210154250083300003220325,0001");
const QString TrainingRecord = QStringLiteral(
    "1,20240101170000,1,1,20240101170010,20240101170011,20240101170000,千葉県東方沖,340,"
    "35.70N 140.80E,5.0,40,3.0,4,12.0,21.5,0,,正常,,90");
const QString CancelRecord = QStringLiteral("3,20240101171500,2");

QList<QJsonObject> waitForPosts(const ApiStandin &standin, int count, int timeoutMs = 20000) {
    QElapsedTimer t;
    t.start();
    QList<QJsonObject> posts;
    while (t.elapsed() < timeoutMs) {
        // Each pass builds the list anew, or a post seen in two passes would count twice.
        posts.clear();
        // The prefix matches both update.json and update_with_media.json, so posts with and
        // without a picture are counted together.
        for (const QJsonObject &r : standin.requests())
            if (r[QStringLiteral("path")].toString().startsWith(
                    QStringLiteral("/1.1/statuses/update")))
                posts << r;
        if (posts.size() >= count)
            break;
        QThread::msleep(50);
    }
    return posts;
}

TEST(WholeProgram, RecordsFromVorlaneBecomeTweetsInOrder) {
    ApiStandin standin;
    ProgramRun run(&standin);
    // The settings file the program creates itself has KMMEnabled=0, so it is turned on here for
    // the second record.
    run.writeAuthorizedSettings({QStringLiteral("KMMEnabled=1")});
    run.writePictures(1);
    QProcess *zentrel = run.start();
    ASSERT_TRUE(run.waitForSocket());

    // The simulator keeps the shared list a while after its last message. The
    // socket is there before Zentrel's message loop runs; started under the
    // sanitizers on a busy machine, Zentrel reads its first message seconds
    // later, and a list gone by then would leave nothing to post.
    ASSERT_EQ(run.sim({"area", "350", "record", EewSample, "record", KmmSample, "record",
                       TrainingRecord, "record", CancelRecord, "wait", "6000"}),
              0);
    const QList<QJsonObject> posts = waitForPosts(standin, 4);
    // Stops here on a shortfall, because posts[0] to posts[3] are read below.
    ASSERT_EQ(posts.size(), 4);

    for (const QJsonObject &p : posts)
        EXPECT_TRUE(p[QStringLiteral("verified")].toBool())
            << p[QStringLiteral("reason")].toString().toStdString();
    const QString eew = posts[0][QStringLiteral("status")].toString();
    EXPECT_TRUE(eew.startsWith(QStringLiteral("[緊急地震速報]"))) << eew.toStdString();
    // The 7 in the sample's third field gives 第7報, and 20140413224902 in the seventh gives
    // 22:49:02.
    EXPECT_TRUE(eew.contains(QStringLiteral("\r\n第7報(終)　3地域に警報\r\n発生：22:49:02\r\n")));
    // The EEW sample has 0001 in its next-to-last field and goes out with Img0001.png; the
    // training record leaves that field empty and goes to plain update.json.
    EXPECT_EQ(posts[0][QStringLiteral("path")].toString(),
              QStringLiteral("/1.1/statuses/update_with_media.json"));
    EXPECT_EQ(posts[0][QStringLiteral("media")].toObject()[QStringLiteral("name")].toString(),
              QStringLiteral("Img0001.png"));

    const QString kmm = posts[1][QStringLiteral("status")].toString();
    EXPECT_TRUE(kmm.startsWith(QStringLiteral("[強震モニタ監視]")));
    // The sample's 325, 154, 083 and 003 come out as 325gal, 154gal, 83.0gal and 3.0gal; an
    // ellipsis closes the list.
    EXPECT_TRUE(
        kmm.endsWith(QStringLiteral("宮城県 325gal,岩手県 154gal,福島県 83.0gal,茨城県 3.0gal…")));

    const QString training = posts[2][QStringLiteral("status")].toString();
    EXPECT_TRUE(training.startsWith(QStringLiteral("【訓練】[緊急地震速報]")));
    EXPECT_EQ(posts[2][QStringLiteral("path")].toString(),
              QStringLiteral("/1.1/statuses/update.json"));

    EXPECT_EQ(posts[3][QStringLiteral("status")].toString(),
              QStringLiteral("【キャンセル】地震ID 20240101171500"));

    ASSERT_EQ(run.sim({"close"}), 0);
    ASSERT_TRUE(ProgramRun::waitForEnd(zentrel));
    EXPECT_EQ(zentrel->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(zentrel->exitCode(), 0);
    EXPECT_TRUE(run.readAppFile(QStringLiteral("ZentrelError.log")).isEmpty())
        << run.readAppFile(QStringLiteral("ZentrelError.log")).toStdString();
}

TEST(WholeProgram, OnlyOneInstanceUnlessAnArgumentIsGiven) {
    ProgramRun run;
    QProcess *first = run.start();
    ASSERT_TRUE(run.waitForSocket());

    // The first instance already has its socket, so this one, without an argument, is surely the
    // later and must give up, with exit code 0.
    QProcess *refused = run.start();
    ASSERT_TRUE(ProgramRun::waitForEnd(refused, 10000));
    EXPECT_EQ(refused->exitCode(), 0);

    QProcess *second = run.start({QStringLiteral("again")});
    EXPECT_FALSE(second->waitForFinished(1500)); // it runs beside the first
    EXPECT_EQ(first->state(), QProcess::Running);

    ::kill(pid_t(second->processId()), SIGTERM);
    ::kill(pid_t(first->processId()), SIGTERM);
    EXPECT_TRUE(ProgramRun::waitForEnd(second));
    EXPECT_TRUE(ProgramRun::waitForEnd(first));
}

TEST(WholeProgram, CloseMessageEndsItAndCreatesTheSettingsFile) {
    ProgramRun run;
    QProcess *zentrel = run.start();
    ASSERT_TRUE(run.waitForSocket());
    ASSERT_EQ(run.sim({"close"}), 0);
    ASSERT_TRUE(ProgramRun::waitForEnd(zentrel));
    EXPECT_EQ(zentrel->exitCode(), 0);

    const QString ini = run.readAppFile(QStringLiteral("Zentrel.ini"));
    const QStringList keys = {"[MainForm]",
                              "Left=200",
                              "Top=200",
                              "AccessToken=",
                              "AccessTokenSecret=",
                              "ConEnabled=0",
                              "SendOnlyOnKeiho=0",
                              "ConMagValue=10",
                              "ConShindoValue=7",
                              "UseVorlaneCondition=1",
                              "MagEnabled=0",
                              "ShindoEnabled=1",
                              "[Contents]",
                              "EEWEnabled=1",
                              "Body=",
                              "GoogleMapsURL=",
                              "KMMEnabled=0",
                              "KMMBody="};
    // Each search starts behind the key found before, so the order is checked too. Were Body=
    // missing, the match inside KMMBody= would leave GoogleMapsURL= unfound.
    qsizetype at = 0;
    for (const QString &key : keys) {
        const qsizetype found = ini.indexOf(key, at);
        ASSERT_GE(found, 0) << key.toStdString() << " in\n" << ini.toStdString();
        at = found + key.size();
    }
    const QString info = run.readAppFile(QStringLiteral("ZentrelInfo.log"));
    EXPECT_TRUE(info.contains(QStringLiteral("-From Vorlane:Close\r\n")));
}

TEST(WholeProgram, TerminationSignalEndsItLikeTheExitItem) {
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        ProgramRun run;
        run.writeAuthorizedSettings({QStringLiteral("KMMEnabled=1")});
        QProcess *zentrel = run.start();
        ASSERT_TRUE(run.waitForSocket());
        ::kill(pid_t(zentrel->processId()), signalNumber);
        ASSERT_TRUE(ProgramRun::waitForEnd(zentrel)) << signalNumber;
        // A process killed by the signal's default action would be reported as CrashExit, so
        // NormalExit shows that the program handled it.
        EXPECT_EQ(zentrel->exitStatus(), QProcess::NormalExit) << signalNumber;
        const QString ini = run.readAppFile(QStringLiteral("Zentrel.ini"));
        EXPECT_TRUE(ini.contains(QStringLiteral("KMMEnabled=1"))) << ini.toStdString();
        EXPECT_TRUE(ini.contains(QStringLiteral("AccessToken=") + ApiStandin::AccessToken));
        EXPECT_TRUE(ini.contains(QStringLiteral("EEWEnabled=1")));
    }
}

} // namespace
