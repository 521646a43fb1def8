// zentrel-cli render / estimate, run as a user runs them.
#include "compose/defaults.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What one run of the program left behind. The status stays -1 when the run did not finish, which
// none of the expected exit codes (0, 2, 3, 4) equals.
struct CliResult {
    int status = -1;
    QString out;
    QString err;
};

// Runs the real binary once per call, with no state carried over except the folder. GoogleTest
// builds a new fixture for each test, so each test has its own appDir. The folder reaches the
// program through a copy of the environment, which leaves the test process's own variables alone.
class CliRender : public ::testing::Test {
protected:
    CliResult run(const QStringList &args) const {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZENTREL_APPDIR"), appDir.path());
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(ZENTREL_BINARY_DIR "/tools/zentrel-cli/zentrel-cli"), args);
        // False both when the program could not be started and when it took over 30 seconds;
        // either way the caller gets the default result. A program still running is killed as
        // process goes out of scope.
        if (!process.waitForFinished(30000))
            return {};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // The path that render is expected to print after the text. The tests compare it as a string
    // and do not open the file.
    QString picture() const { return appDir.path() + QStringLiteral("/UpImages/Img0001.png"); }

    QTemporaryDir appDir;
};

TEST_F(CliRender, SampleRecordsPrintTheOutputExample) {
    // The clock is fixed by --now because the heading and the arrival time depend on it. At
    // 22:49:10 the same record still has 145 seconds to go for the S wave, which puts its arrival
    // at 22:51:35; at 23:00:00 that is past and the arrival is printed as "-".
    const CliResult eew =
        run({QStringLiteral("render"), QStringLiteral("eew"), QStringLiteral("--record"),
             EEWSampleRecord(), QStringLiteral("--now"), QStringLiteral("2014-04-13 23:00:00"),
             QStringLiteral("--maps-url"), QStringLiteral("https://m.example/?q=LatLon")});
    EXPECT_EQ(eew.status, 0) << eew.err.toStdString();
    // The lines of the text end in CR LF, while the picture path after them ends in a plain LF.
    // The address given with --maps-url does not show up, since the default text has no place for
    // it.
    EXPECT_EQ(eew.out, QStringLiteral("[緊急地震速報]23:00:00現在\r\n"
                                      "第7報(終)\u30003地域に警報\r\n"
                                      "発生\uFF1A22:49:02\r\n"
                                      "震源\uFF1A福島県沖\u300037.30N 141.20E\u300060km\r\n"
                                      "規模\uFF1AM5.1\u3000最大3\r\n"
                                      "予想\uFF1A1.8\u3000到達\u3000-\r\n") +
                           picture() + QLatin1Char('\n'));

    const CliResult kmm =
        run({QStringLiteral("render"), QStringLiteral("kmm"), QStringLiteral("--record"),
             KMMSampleRecord(), QStringLiteral("--now"), QStringLiteral("2014-04-17 21:06:00")});
    EXPECT_EQ(kmm.status, 0) << kmm.err.toStdString();
    // Seven prefectures are counted but only four are named; the "…" stands for the rest.
    EXPECT_EQ(kmm.out,
              QStringLiteral("[強震モニタ監視]21:06:00現在\r\n"
                             "第1報\u3000検出\uFF1A21:05:48\r\n"
                             "推定震度\uFF1A2.5\r\n"
                             "7都道府県で検出\r\n"
                             "宮城県 325gal,岩手県 154gal,福島県 83.0gal,茨城県 3.0gal…\r\n") +
                  picture() + QLatin1Char('\n'));
}

TEST_F(CliRender, TemplateAreaAndCancel) {
    // Replaces the first character of the sample, the record's kind, with 1. The other fields stay
    // as they are, so the 【訓練】 in the output comes from the kind alone.
    const QString record = QStringLiteral("1") + EEWSampleRecord().mid(1);
    const CliResult r =
        run({QStringLiteral("render"), QStringLiteral("eew"), QStringLiteral("--record"), record,
             QStringLiteral("--template"), QStringLiteral("[速報],報番号,現在地の警報,"),
             QStringLiteral("--area"), QStringLiteral("456")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // The bracketed [速報] is copied as literal text, 報番号 becomes 第7報 and 現在地の警報 becomes 警報. The CR
    // LF closes the text, and the lone LF after it is the picture line, empty here.
    EXPECT_EQ(r.out, QStringLiteral("【訓練】速報第7報警報\r\n\n"));

    // A cancellation needs no other field: the kind 3 by itself is a complete record.
    const CliResult cancel = run({QStringLiteral("render"), QStringLiteral("eew"),
                                  QStringLiteral("--record"), QStringLiteral("3")});
    EXPECT_EQ(cancel.status, 0);
    EXPECT_EQ(cancel.out, QStringLiteral("【キャンセル】\r\n\n"));
}

TEST_F(CliRender, ItemsPrintOneLinePerItemInBuilderOrder) {
    const CliResult r = run({QStringLiteral("render"), QStringLiteral("eew"),
                             QStringLiteral("--record"), EEWSampleRecord(), QStringLiteral("--now"),
                             QStringLiteral("2014-04-13 22:49:10"), QStringLiteral("--items")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // The numbers below are positions in the builder's order, so an item inserted there shifts the
    // ones after it.
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    EXPECT_EQ(lines[0], QStringLiteral("ToolType=0"));
    // Counted from --now: 22:49:10 plus 72 seconds is 22:50:22 for the P wave, and plus 145
    // seconds is 22:51:35 for the S wave.
    EXPECT_EQ(lines[14], QStringLiteral("P波の猶予時間=P波到達まで72秒"));
    EXPECT_EQ(lines[15], QStringLiteral("S波の猶予時間=あと145秒"));
    EXPECT_EQ(lines[19], QStringLiteral("現在日時=2014/04/13 22:49:10"));
    EXPECT_EQ(lines[22], QStringLiteral("メイン画像URL=") + picture());
    // Checked from the end, so this also fixes which two items come last and that one LF closes
    // the output.
    EXPECT_TRUE(r.out.endsWith(QStringLiteral("警報地域の数=3地域に警報\nEEW確度=98%\n")));
}

TEST_F(CliRender, FailedConditionsPrintNothingAndExit3) {
    const QStringList base = {QStringLiteral("render"), QStringLiteral("eew"),
                              QStringLiteral("--record"), EEWSampleRecord(),
                              QStringLiteral("--conditions")};
    // The same record is judged twice with the switches reversed. Here shindoon=1 applies the
    // intensity condition and the record fails; below, shindoon=0 with magon=1 leaves the
    // magnitude condition, which it meets.
    const CliResult fails =
        run(base + QStringList{QStringLiteral("keiho=0,mag=10,magon=0,shindo=4,shindoon=1")});
    EXPECT_EQ(fails.status, 3);
    EXPECT_TRUE(fails.out.isEmpty());
    const CliResult passes = run(base + QStringList{QStringLiteral("mag=10,magon=1,shindoon=0")});
    EXPECT_EQ(passes.status, 0);
    EXPECT_TRUE(passes.out.startsWith(QStringLiteral("[緊急地震速報]")));
    // The conditions are judged before the form of the output matters: --items does not get round
    // them.
    const CliResult items =
        run(base + QStringList{QStringLiteral("keiho=1"), QStringLiteral("--items")});
    EXPECT_EQ(items.status, 3);
    EXPECT_TRUE(items.out.isEmpty());
}

TEST_F(CliRender, ARecordThatSaysNothingPrintsItsShortfallAndExit4) {
    // Field numbers in the messages count from 0, the kind being field 0. In
    // "4,x,7,,,,20140413224902" the 7 is field 2 and the time is field 6, so both needed fields
    // are there and the record renders, although field 1 is only "x" and fields 3 to 5 are empty.
    // Kind 3 renders without any of them.
    struct Case {
        const char *kind;
        const char *record;
        bool items;
        const char *err; // empty: rendered as before
    } cases[] = {
        {"eew", "0", false,
         "EEW record of kind 0 not posted: 報番号 (field 2), 地震発生時刻 (field 6) empty or "
         "unreadable"},
        {"eew", "0", true,
         "EEW record of kind 0 not posted: 報番号 (field 2), 地震発生時刻 (field 6) empty or "
         "unreadable"},
        {"kmm", "5", false,
         "KMM record of kind 5 not posted: 検出時刻 (field 1), 報番号 (field 2) empty or "
         "unreadable"},
        {"eew", "3", false, ""},
        {"eew", "4,x,7,,,,20140413224902", false, ""},
        {"kmm", "5,20140417210548,1", true, ""},
    };
    for (const Case &c : cases) {
        QStringList args = {QStringLiteral("render"), QString::fromUtf8(c.kind),
                            QStringLiteral("--record"), QString::fromUtf8(c.record)};
        if (c.items)
            args << QStringLiteral("--items");
        const CliResult r = run(args);
        const QString err = QString::fromUtf8(c.err);
        // An empty err marks a record that must render. For those only the exit code and some
        // output are checked, as the text itself is covered by the tests above.
        if (err.isEmpty()) {
            EXPECT_EQ(r.status, 0) << c.record << r.err.toStdString();
            EXPECT_FALSE(r.out.isEmpty()) << c.record;
        } else {
            EXPECT_EQ(r.status, 4) << c.record;
            EXPECT_TRUE(r.out.isEmpty()) << c.record;
            // Compared whole, so that the prefix, the list of fields and the single closing LF are
            // all fixed.
            EXPECT_EQ(r.err, QStringLiteral("zentrel-cli render: ") + err + QLatin1Char('\n'));
        }
    }
}

TEST_F(CliRender, EstimatePrintsTheCaption) {
    EXPECT_EQ(run({QStringLiteral("estimate"), QStringLiteral("eew")}).out,
              QStringLiteral("文字数: 133 /140\n"));
    EXPECT_EQ(run({QStringLiteral("estimate"), QStringLiteral("kmm")}).out,
              QStringLiteral("文字数: 131 /140\n"));
    // The literal テスト takes 3 of the 8 characters, which leaves 5 for the report number and the
    // line break.
    EXPECT_EQ(run({QStringLiteral("estimate"), QStringLiteral("eew"), QStringLiteral("--template"),
                   QStringLiteral("報番号,[テスト],<改行>,")})
                  .out,
              QStringLiteral("文字数: 8 /140\n"));
}

TEST_F(CliRender, BadArgumentsGiveAOneLineUsageErrorAndExit2) {
    const QString record = EEWSampleRecord();
    // Each entry breaks one rule, and some values are wrong only in their place: mag=10 is
    // accepted for eew but refused for kmm, and --record belongs to render but not to estimate. A
    // new option that checks its value deserves an entry here.
    const QList<QStringList> bad = {
        {QStringLiteral("render")},
        {QStringLiteral("render"), QStringLiteral("eew")},
        {QStringLiteral("render"), QStringLiteral("xyz"), QStringLiteral("--record"), record},
        {QStringLiteral("render"), QStringLiteral("eew"), QStringLiteral("kmm"),
         QStringLiteral("--record"), record},
        {QStringLiteral("render"), QStringLiteral("eew"), QStringLiteral("--record"), record,
         QStringLiteral("--area"), QStringLiteral("1000")},
        {QStringLiteral("render"), QStringLiteral("eew"), QStringLiteral("--record"), record,
         QStringLiteral("--area"), QStringLiteral("-1")},
        {QStringLiteral("render"), QStringLiteral("eew"), QStringLiteral("--record"), record,
         QStringLiteral("--now"), QStringLiteral("yesterday")},
        {QStringLiteral("render"), QStringLiteral("eew"), QStringLiteral("--record"), record,
         QStringLiteral("--conditions"), QStringLiteral("mag=19")},
        {QStringLiteral("render"), QStringLiteral("eew"), QStringLiteral("--record"), record,
         QStringLiteral("--conditions"), QStringLiteral("speed=1")},
        {QStringLiteral("render"), QStringLiteral("kmm"), QStringLiteral("--record"),
         KMMSampleRecord(), QStringLiteral("--conditions"), QStringLiteral("mag=10")},
        {QStringLiteral("render"), QStringLiteral("eew"), QStringLiteral("--record"), record,
         QStringLiteral("--bogus")},
        {QStringLiteral("estimate")},
        {QStringLiteral("estimate"), QStringLiteral("eew"), QStringLiteral("--record"), record},
    };
    for (const QStringList &args : bad) {
        const CliResult r = run(args);
        // Exit code 2 keeps a wrong call apart from a record that fails its conditions (3) and one
        // that lacks needed fields (4).
        EXPECT_EQ(r.status, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << args.join(' ').toStdString();
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
    }
}

} // namespace
