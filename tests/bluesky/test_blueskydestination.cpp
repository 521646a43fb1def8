// The Bluesky destination against the PDS stand-in: posts with pictures and
// links, the session's refresh, faults, repeats and replies.
#include "bluesky/blueskyauthorization.h"
#include "bluesky/blueskydestination.h"

#include "blueskystandin.h"
#include "common/logplaces.h"
#include "common/textcut.h"
#include "support/cleanline.h"
#include "support/tempappdir.h"

#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString CreateRecord = QStringLiteral("com.atproto.repo.createRecord");
const QString UploadBlob = QStringLiteral("com.atproto.repo.uploadBlob");

// The sequence doubles as the report number, while the event id is fixed, so reports made here
// with different sequences are successive reports of one event. Fields not set here, such as
// replyTo and msUntilStale, keep their defaults until a test changes them.
Report eew(quint64 sequence, const QString &text, const QString &picture = {}) {
    Report r;
    r.sequence = sequence;
    r.kind = ReportKind::Eew;
    r.text = text;
    r.picture = picture;
    r.eventId = QStringLiteral("20240101161009");
    r.reportNumber = QString::number(sequence);
    return r;
}

QString writePicture(const TempAppDir &dir, const QString &name, qint64 size) {
    // The explicit length of 24 keeps the NUL bytes, at which a plain C string would end. The PNG
    // header ends with the height, 0x01e0, which is the 480 the first test expects as the aspect
    // ratio's height.
    QByteArray data("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x02\x80\0\0\x01\xe0", 24);
    // Pads the file to exactly the size asked for, which the tests at a size limit depend on. The
    // size must be at least the 24 bytes of the header.
    data.append(QByteArray(size - data.size(), 'p'));
    QFile file(dir.file(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    // The QFile closes on return, which flushes the data, so the destination reads a complete
    // file.
    return file.fileName();
}

// One destination and what it told.
struct Posting {
    // The spies attach once the destination is built, so a signal emitted directly inside its
    // constructor would be missed. What arrives later through the event loop, such as the session
    // of a login at start, is recorded.
    explicit Posting(const BlueskyAccount &account)
        : destination(account), done(&destination, &Destination::finished),
          reports(&destination, &Destination::clientReport),
          sessions(&destination, &BlueskyDestination::sessionChanged) {}

    // Waits for the count of finished signals to grow rather than for the next signal, so an
    // outcome emitted already inside destination.post() is seen as well. On a timeout the test is
    // marked as failed and a default outcome is returned, which keeps last() off an empty list.
    PostOutcome post(const Report &report) {
        const qsizetype before = done.size();
        destination.post(report);
        EXPECT_TRUE(waitFor([&] { return done.size() > before; }));
        return done.size() > before ? done.last()[1].value<PostOutcome>() : PostOutcome{};
    }
    // "place: message" of every report so far.
    QStringList told() const {
        QStringList lines;
        for (const QList<QVariant> &r : reports)
            lines << r[0].toString() + QStringLiteral(" | ") + r[1].toString();
        return lines;
    }
    // The filter matches the text anywhere in a line. The list covers the whole life of the
    // Posting, so tests with several reports compare counts or skip the earlier lines.
    QStringList errors() const { return told().filter(QStringLiteral("Error: ")); }

    // Must stay declared before the spies: members are initialised in the order of declaration,
    // and the spies connect to the destination in their constructors. They are also destroyed
    // before it.
    BlueskyDestination destination;
    QSignalSpy done, reports, sessions;
};

// Missing keys give empty objects instead of failing, so a check that a field is absent also
// passes for a request without a JSON body. Tests using such checks look at the number of requests
// or posts too.
QJsonObject postedRecord(const QJsonObject &request) {
    return request[QStringLiteral("json")].toObject()[QStringLiteral("record")].toObject();
}

TEST(BlueskyDestination, LogsInAndPostsWithPictureAndLinks) {
    TempAppDir dir;
    const QString picture = writePicture(dir, QStringLiteral("Img0001.png"), 5000);
    ApiStandin standin(blueskyOptions());
    BlueskyAccount account = accountOf(standin);
    account.endpoint.accessLogFile = dir.file(QStringLiteral("ZentrelAccess.log"));
    Posting posting(account);
    EXPECT_EQ(posting.destination.name(), QStringLiteral("Bluesky"));
    const QString url = QStringLiteral("https://example.jp/map?id=20240101161009");
    const QString text = QStringLiteral("［緊急地震速報］石川県能登地方 最大震度6強\n地図 ") + url;

    Report report = eew(3, text, picture);
    report.altText = QStringLiteral("緊急地震速報（警報） 第3報の画像: 震央 石川県能登地方");
    const PostOutcome outcome = posting.post(report);

    ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
    // Compares the complete list, so an additional line, even an informative one, fails the test.
    EXPECT_EQ(posting.told(), QStringList{"Info: Bluesky.CreateRecord | OK"});
    // The picture has to be uploaded before the record is created, because the record's embed
    // refers to the uploaded blob.
    EXPECT_EQ(callTrail(standin),
              (QStringList{"createSession 200", "uploadBlob 200", "createRecord 200"}));
    ASSERT_EQ(posting.sessions.size(), 1);
    const auto session = posting.sessions[0][0].value<BlueskySession>();
    EXPECT_EQ(session.did, StandinDid);
    EXPECT_EQ(session.handle, StandinHandle);

    const QJsonObject upload = callsOf(standin, UploadBlob)[0];
    EXPECT_EQ(RecordHeader(upload, QStringLiteral("Content-Type")), QStringLiteral("image/png"));
    EXPECT_EQ(upload[QStringLiteral("blob")].toObject()[QStringLiteral("size")].toInt(), 5000);
    const QJsonObject create = callsOf(standin, CreateRecord)[0];
    const QJsonObject body = create[QStringLiteral("json")].toObject();
    EXPECT_EQ(body[QStringLiteral("repo")].toString(), StandinDid);
    const QJsonObject record = postedRecord(create);
    EXPECT_EQ(record[QStringLiteral("text")].toString(), text);
    EXPECT_EQ(record[QStringLiteral("langs")].toArray(), QJsonArray{QStringLiteral("ja")});
    EXPECT_EQ(create[QStringLiteral("facet_texts")].toArray(), QJsonArray{url});
    const QJsonObject image = record[QStringLiteral("embed")]
                                  .toObject()[QStringLiteral("images")]
                                  .toArray()[0]
                                  .toObject();
    EXPECT_EQ(image[QStringLiteral("alt")].toString(), report.altText);
    EXPECT_EQ(image[QStringLiteral("aspectRatio")].toObject()[QStringLiteral("height")].toInt(),
              480);
    // The client chooses the record key and sends it with the create. That key is what later
    // allows a lookup or a repeat without a second post.
    const QString rkey = body[QStringLiteral("rkey")].toString();
    // A post id is the record's URI, a space and its CID, here checked by the start "bafy".
    // Replies need both parts, so the id carries them together.
    EXPECT_TRUE(outcome.postId.startsWith(
        QStringLiteral("at://%1/app.bsky.feed.post/%2 bafy").arg(StandinDid, rkey)))
        << outcome.postId.toStdString();

    // Neither the app password nor a token reaches the access log.
    const QByteArray log = dir.read(QStringLiteral("ZentrelAccess.log"));
    EXPECT_TRUE(log.contains("createRecord"));
    // Needs the tokens the destination announced in sessionChanged, since each login gets its own
    // from the server.
    for (const QString &secret : {StandinAppPassword, session.accessJwt, session.refreshJwt})
        EXPECT_FALSE(log.contains(secret.toUtf8())) << secret.toStdString();
}

TEST(BlueskyDestination, PostsWithoutWhatDoesNotFitAndSaysSo) {
    TempAppDir dir;
    // One byte over the limit and exactly at it: 2,000,001 bytes must be left out and 2,000,000
    // must still go.
    const QString big = writePicture(dir, QStringLiteral("Img0002.png"), 2000001);
    const QString fits = writePicture(dir, QStringLiteral("Img0003.png"), 2000000);
    ApiStandin standin(blueskyOptions());
    Posting posting(accountOf(standin));
    struct Case {
        Report report;
        QString errorPlace; // empty: none
        bool embedded;
        int graphemes;
        QString says; // what the error line says; empty: not checked
    };
    // 290 kana, a space and a URL of 29 characters make 320 graphemes, so the cut to 300 falls
    // inside the URL.
    const QString longText =
        QString(290, QChar(0x3042)) + QStringLiteral(" https://example.jp/abcdefghij");
    // 300 graphemes of 3,450 bytes: cut for the bytes, not the graphemes.
    const QString heavyText =
        QString(150, QChar(0x3042)) + QStringLiteral("👨‍👩‍👧‍👦").repeated(150);
    // The 252 of the last case follows from the byte limit: 150 kana of 3 bytes take 450 of the
    // 3000, and the remaining 2550 have room for 102 family emoji of 25 bytes each (four emoji of
    // 4 bytes and three joiners of 3). 150 and 102 make 252.
    const Case cases[] = {
        {eew(1, QStringLiteral("大きすぎる画像"), big), QStringLiteral("Error: Bluesky.UploadBlob"),
         false, 7},
        {eew(2, QStringLiteral("ちょうどの画像"), fits), QString(), true, 7},
        {eew(3, QStringLiteral("画像がない"), dir.file(QStringLiteral("missing.png"))),
         QStringLiteral("Error: Bluesky.UploadBlob"), false, 5},
        {eew(4, longText), QStringLiteral("Error: Bluesky.Text"), false, 300,
         QStringLiteral("本文を300文字に切り詰めて投稿します: ")},
        {eew(5, heavyText), QStringLiteral("Error: Bluesky.Text"), false, 252,
         QStringLiteral("本文が3000バイトを超えるため252文字に切り詰めて投稿します: EEW ")},
    };
    for (const Case &c : cases) {
        // All cases share one destination, so the position before the post separates this report's
        // lines from the earlier ones.
        const qsizetype before = posting.reports.size();
        const PostOutcome outcome = posting.post(c.report);
        EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
        const QStringList told = posting.told().mid(before);
        // Each post succeeds and gives one closing line. A picture left out or a text cut short
        // adds one error line, which comes before it.
        ASSERT_EQ(told.size(), c.errorPlace.isEmpty() ? 1 : 2) << told.join("\n").toStdString();
        if (!c.errorPlace.isEmpty()) {
            EXPECT_TRUE(told[0].startsWith(c.errorPlace + " | ")) << told[0].toStdString();
            EXPECT_TRUE(told[0].contains(c.says)) << told[0].toStdString();
        }
        // The last create belongs to this case, because post() returned only after the outcome was
        // in.
        const QJsonObject record = postedRecord(callsOf(standin, CreateRecord).last());
        EXPECT_EQ(record.contains(QStringLiteral("embed")), c.embedded);
        const QString text = record[QStringLiteral("text")].toString();
        EXPECT_EQ(TextLength(text, TextUnit::Graphemes), c.graphemes);
    }
    // The cut URL is not linked.
    EXPECT_FALSE(postedRecord(callsOf(standin, CreateRecord).last()).contains("facets"));
    // Only the picture of exactly 2,000,000 bytes was sent. The larger one and the missing file
    // are turned down before any upload request.
    EXPECT_EQ(callsOf(standin, UploadBlob).size(), 1);
}

// With tokens that do not say when they run out, the PDS's ExpiredToken
// answer is the only sign.
TEST(BlueskyDestination, RefreshesAnExpiredSessionAndLogsInOnlyWhenThatFails) {
    struct Case {
        QStringList serviceOptions;
        QStringList trail;
    };
    // Both trails begin with the create that the server refuses for its expired token. The first
    // recovers with the refresh token alone; in the second the refresh is refused as well, and the
    // app password is the last resort.
    const Case cases[] = {
        {{QStringLiteral("access_seconds=1"), QStringLiteral("opaque_tokens=1")},
         {"createRecord 400", "refreshSession 200", "createRecord 200"}},
        {{QStringLiteral("access_seconds=1"), QStringLiteral("opaque_tokens=1"),
          QStringLiteral("refresh_fails=1")},
         {"createRecord 400", "refreshSession 400", "createSession 200", "createRecord 200"}},
    };
    for (const Case &c : cases) {
        ApiStandin standin(blueskyOptions(c.serviceOptions));
        BlueskyAuthorization authorization(endpointOf(standin));
        ASSERT_TRUE(authorization.login(StandinHandle, StandinAppPassword).ok);
        BlueskyAccount account = accountOf(standin);
        // Starts the destination with a saved session, so it has no need to log in and its first
        // request is the create.
        account.session = authorization.session();
        Posting posting(account);
        // Longer than the one second given by access_seconds=1.
        QThread::msleep(1200); // the access token runs out
        const PostOutcome outcome = posting.post(eew(1, QStringLiteral("続報")));
        EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
        // Leaves out the first entry, the login that BlueskyAuthorization made above.
        EXPECT_EQ(callTrail(standin).mid(1), c.trail);
        // One announcement even where the refresh failed first: only the session finally obtained
        // is told.
        ASSERT_EQ(posting.sessions.size(), 1);
        const auto renewed = posting.sessions[0][0].value<BlueskySession>();
        EXPECT_EQ(renewed.did, StandinDid);
        EXPECT_NE(renewed.accessJwt, account.session.accessJwt);
        // The refresh token is replaced together with the access token, so whoever stores the
        // session has to store the whole new one.
        EXPECT_NE(renewed.refreshJwt, account.session.refreshJwt);
        EXPECT_TRUE(posting.errors().isEmpty()) << posting.errors().join("\n").toStdString();
    }
}

// With tokens that say when they run out (JWTs, as a PDS gives them), the
// session is ready before the first report and renewed while nothing is
// posted: the post is a single call.
TEST(BlueskyDestination, TheSessionIsReadyBeforeThePostAndRenewedWhileIdle) {
    ApiStandin standin(blueskyOptions({QStringLiteral("access_seconds=6")}));
    Posting posting(accountOf(standin));
    // Nothing has been posted yet. The login runs from the event loop that waitFor keeps turning.
    ASSERT_TRUE(waitFor([&] { return posting.sessions.size() == 1; }));
    EXPECT_EQ(callTrail(standin), QStringList{"createSession 200"});
    // Renewed ahead of its end, though not sooner than 10 s after the last
    // renewal (a token of 6 s would otherwise be renewed every 4.5 s).
    ASSERT_TRUE(waitFor([&] { return posting.sessions.size() == 2; }, 20000));
    EXPECT_EQ(callTrail(standin), (QStringList{"createSession 200", "refreshSession 200"}));

    ASSERT_TRUE(posting.post(eew(1, QStringLiteral("第1報"))).ok);
    const QStringList trail = callTrail(standin);
    // Not an exact count: with tokens of 6 seconds another refresh may fall between the check
    // above and the post.
    ASSERT_GE(trail.size(), 3);
    EXPECT_EQ(trail.last(), QStringLiteral("createRecord 200"));
    // Renewals go through the refresh token; the password is used once, at the start.
    EXPECT_EQ(trail.filter(QStringLiteral("createSession")).size(), 1);
    // A 400 would mean that a create went out with an expired token and had to be repeated, which
    // costs the report time.
    EXPECT_TRUE(trail.filter(QStringLiteral(" 400")).isEmpty()) << trail.join(", ").toStdString();
    EXPECT_TRUE(posting.errors().isEmpty()) << posting.errors().join("\n").toStdString();
}

TEST(BlueskyDestination, WithoutCredentialsOrWithAWrongPasswordNothingIsPosted) {
    ApiStandin standin(blueskyOptions());
    BlueskyAccount account = accountOf(standin);
    account.appPassword = QStringLiteral("wrong");
    Posting wrong(account);
    EXPECT_FALSE(wrong.post(eew(1, QStringLiteral("本文"))).ok);
    // The failure is told once, under the call that failed, with no second line for the create
    // that never happened.
    ASSERT_EQ(wrong.errors().size(), 1);
    EXPECT_TRUE(wrong.errors()[0].startsWith("Error: Bluesky.CreateSession | HTTP/1.1 401"));
    // A refused login does not switch the destination off, so later reports still get their
    // attempt.
    EXPECT_TRUE(wrong.destination.takes(eew(2, {}))) << "stays on";

    // Without the password and without a session there is nothing to log in with, so the account
    // does not count as connected.
    account.appPassword.clear();
    EXPECT_FALSE(account.connected());
    account.enabled = true;
    Posting none(account);
    EXPECT_FALSE(none.destination.takes(eew(1, {})));
    // A session's DID is enough for the account to count as connected again, without any password.
    // The next steps show that the enabled flag still has to be set as well.
    account.session.did = StandinDid;
    account.enabled = false;
    none.destination.setAccount(account);
    EXPECT_FALSE(none.destination.takes(eew(1, {})));
    account.enabled = true;
    none.destination.setAccount(account);
    // A manual report is taken under the same conditions as an earthquake early warning.
    Report manual;
    manual.kind = ReportKind::Manual;
    EXPECT_TRUE(none.destination.takes(manual));
    EXPECT_TRUE(none.destination.takes(eew(1, {})));
    EXPECT_EQ(postsStored(standin), 0);
}

TEST(BlueskyDestination, FaultsAreReportedAndOnlyKeyedCreatesAreRetried) {
    struct Case {
        const char *name;
        // Each request uses up one entry in order, lookups included, and "pass" lets one through
        // unharmed.
        QStringList faults; // after the login
        // The time left before the report is too old to send; -1 sets no limit of its own for the
        // report.
        qint64 msUntilStale;
        bool ok;
        QString errorStart; // of the one error line; empty for none
        int creates;        // createRecord requests
        int stored;
    };
    // Traced for "503 twice": the first create gets 503, its lookup passes and finds nothing, the
    // second create gets 503, and the third is stored, which makes 3 creates and 1 post. The six
    // faults of "503 every time" are enough for three creates with a lookup after each.
    const Case cases[] = {
        {"401", {"status:401"}, -1, false, "Error: Bluesky.CreateRecord | HTTP/1.1 401", 1, 0},
        {"403", {"status:403"}, -1, false, "Error: Bluesky.CreateRecord | HTTP/1.1 403", 1, 0},
        {"429", {"status:429"}, -1, false, "Error: Bluesky.CreateRecord | HTTP/1.1 429", 1, 0},
        {"429 asking for ages",
         {"ratelimit:ratelimit-reset=99999999999"},
         -1,
         false,
         "Error: Bluesky.CreateRecord | HTTP/1.1 429",
         1,
         0},
        // After the first failure the record is looked for (here a 502), then
        // the create is sent again.
        {"503, its lookup 502", {"status:503", "status:502"}, -1, true, "", 2, 1},
        {"503 twice", {"status:503", "pass", "status:503"}, -1, true, "", 3, 1},
        {"dropped", {"drop"}, -1, true, "", 2, 1},
        {"503 every time, lookups too", QStringList(6, QStringLiteral("status:503")), -1, false,
         "Error: Bluesky.CreateRecord | HTTP/1.1 503", 3, 0},
        // A record refused for what it holds is not sent again.
        {"400", {"status:400"}, -1, false, "Error: Bluesky.CreateRecord | HTTP/1.1 400", 1, 0},
        {"stall, too old to try again",
         {"stall"},
         1200,
         false,
         "Error: Bluesky.CreateRecord",
         1,
         0},
    };
    for (const Case &c : cases) {
        ApiStandin standin(blueskyOptions({}, 5));
        Posting posting(accountOf(standin, 1000));
        // The first post gets the login out of the way. Otherwise the queued faults would meet
        // createSession instead of the create under test.
        ASSERT_TRUE(posting.post(eew(1, QStringLiteral("第1報"))).ok);
        standin.queueFaults(c.faults);
        Report report = eew(2, QStringLiteral("第2報"));
        report.msUntilStale = c.msUntilStale;
        const qsizetype before = posting.reports.size();
        const PostOutcome outcome = posting.post(report);

        EXPECT_EQ(outcome.ok, c.ok) << c.name;
        const QStringList told = posting.told().mid(before);
        // One line for each report, however many attempts it took. Retries that succeed in the end
        // leave no error line.
        ASSERT_EQ(told.size(), 1) << c.name << told.join("\n").toStdString();
        if (!c.ok) {
            EXPECT_TRUE(told[0].startsWith(c.errorStart)) << c.name << told[0].toStdString();
            EXPECT_FALSE(outcome.message.isEmpty());
        }
        // The wait kept ends with the age limit (the default one here).
        EXPECT_EQ(outcome.retryAfterMs, QString(c.name).startsWith("429") ? 60000 : 0) << c.name;
        if (QString(c.name) == "429 asking for ages") {
            EXPECT_TRUE(told[0].contains(QStringLiteral("(60秒後まで待機)")));
            EXPECT_TRUE(told[0].endsWith(QStringLiteral("秒は長すぎるため60秒に縮めます)")))
                << told[0].toStdString();
        }
        // The first post made one create of its own, which is taken off here and in the count of
        // stored posts.
        EXPECT_EQ(callsOf(standin, CreateRecord).size() - 1, c.creates) << c.name;
        EXPECT_EQ(postsStored(standin) - 1, c.stored) << c.name;
        // No fault turns the destination off, not even a 401 or 403.
        EXPECT_TRUE(posting.destination.takes(report)) << c.name;
    }
}

TEST(BlueskyDestination, AnUploadIsNeverRetriedAndItsFailureLeavesThePicture) {
    TempAppDir dir;
    const QString picture = writePicture(dir, QStringLiteral("Img0001.png"), 3000);
    ApiStandin standin(blueskyOptions());
    Posting posting(accountOf(standin));
    // Gets the session first, so that the fault below meets the upload, the first request of the
    // next post.
    ASSERT_TRUE(posting.post(eew(1, QStringLiteral("第1報"))).ok);
    standin.queueFaults({QStringLiteral("status:503")});
    const PostOutcome outcome = posting.post(eew(2, QStringLiteral("第2報"), picture));
    EXPECT_TRUE(outcome.ok);
    // A create may be repeated after a 503 because its key shows whether it was stored. An upload
    // has no such key, and the report goes out at once without its picture.
    EXPECT_EQ(callsOf(standin, UploadBlob).size(), 1);
    ASSERT_EQ(posting.errors().size(), 1);
    EXPECT_TRUE(posting.errors()[0].startsWith("Error: Bluesky.UploadBlob | "));
    EXPECT_FALSE(postedRecord(callsOf(standin, CreateRecord).last()).contains("embed"));
}

TEST(BlueskyDestination, ACreateWhoseAnswerWasLostIsPostedOnce) {
    // The PDS stored the post but its answer failed: the record under the key
    // is looked up at once and is the post. When that lookup fails too, the
    // repeat finds the key taken, whether the PDS says so with a 400 or a 500,
    // and a second lookup finds the post. A did:web with an escaped port
    // reaches the lookup as it is, "%3A" and all.
    struct Case {
        QStringList options;
        QString did;
        QStringList faults; // the lost create's, then its first lookup's
        int creates;
        int lookups;
    };
    const QString didWeb = QStringLiteral("did:web:localhost%3A8443");
    // Without faults the first lookup finds the post, so one create and one lookup suffice. With
    // "pass" and "status:503" the create is stored, its answer is lost and the lookup fails; the
    // second create then meets the taken key, and the second lookup finds the post, which makes 2
    // and 2.
    const Case cases[] = {
        {{}, StandinDid, {}, 1, 1},
        {{}, didWeb, {}, 1, 1},
        {{QStringLiteral("duplicate_status=400")}, StandinDid, {"pass", "status:503"}, 2, 2},
        {{QStringLiteral("duplicate_status=500")}, StandinDid, {"pass", "status:503"}, 2, 2},
    };
    for (const Case &c : cases) {
        const std::string name =
            (c.options + c.faults + QStringList{c.did}).join(' ').toStdString();
        QStringList options = QStringList{"lose_create_answers=1"} + c.options;
        if (c.did != StandinDid)
            options << QStringLiteral("did=") + c.did;
        ApiStandin standin(blueskyOptions(options));
        Posting posting(accountOf(standin));
        // The login at start passes; the faults meet the create and its lookup.
        ASSERT_TRUE(waitFor([&] { return posting.sessions.size() == 1; }));
        // Queued only after the login, and used up by the create and the lookup that follows it.
        standin.queueFaults(c.faults);
        const PostOutcome outcome = posting.post(eew(1, QStringLiteral("第1報")));
        EXPECT_TRUE(outcome.ok) << name << outcome.message.toStdString();
        // The rule behind all the cases: whatever is lost or repeated, the server holds one post.
        EXPECT_EQ(postsStored(standin), 1) << name;
        const QList<QJsonObject> creates = callsOf(standin, CreateRecord);
        ASSERT_EQ(creates.size(), c.creates) << name;
        if (c.creates > 1) {
            EXPECT_TRUE(creates[1][QStringLiteral("duplicate")].toBool()) << name;
        }
        // The id has to name the record stored by the first create, although the client never got
        // that answer and learned of the record from a lookup.
        EXPECT_TRUE(
            outcome.postId.startsWith(creates[0][QStringLiteral("created")].toString() + " "))
            << name;
        const QList<QJsonObject> lookups =
            callsOf(standin, QStringLiteral("com.atproto.repo.getRecord"));
        ASSERT_EQ(lookups.size(), c.lookups) << name;
        // The query holds a list of values for each name, hence the [0]. An escaping mistake in
        // the DID's "%3A" would show here as a different repo.
        EXPECT_EQ(lookups[0][QStringLiteral("query")][QStringLiteral("repo")][0].toString(), c.did)
            << name;
        EXPECT_TRUE(posting.errors().isEmpty()) << posting.errors().join("\n").toStdString();
    }
}

// A server of an older release takes the upload but refuses a record whose
// picture is over its limit: the report goes without it, once, with one line,
// and the next pictures over that limit are not even uploaded.
TEST(BlueskyDestination, APictureTheServerRefusesForItsSizeIsLeftOutFromThenOn) {
    TempAppDir dir;
    // Below the 2,000,000 bytes the destination itself allows but above this server's 1,000,000,
    // so only the server's refusal can reveal the lower limit. The small picture fits both.
    const QString large = writePicture(dir, QStringLiteral("Img0001.png"), 1500000);
    const QString small = writePicture(dir, QStringLiteral("Img0002.png"), 900000);
    ApiStandin standin(blueskyOptions({QStringLiteral("image_max_bytes=1000000")}));
    Posting posting(accountOf(standin));

    const PostOutcome first = posting.post(eew(1, QStringLiteral("第1報"), large));
    ASSERT_TRUE(first.ok) << first.message.toStdString();
    EXPECT_EQ(posting.errors(),
              QStringList{"Error: Bluesky.CreateRecord | サーバーが1000000バイトを超える画像を"
                          "受け付けないため画像なしで投稿します: EEW 20240101161009 第1報 "
                          "(1500000バイト)"});
    const QList<QJsonObject> creates = callsOf(standin, CreateRecord);
    // The first create carries the picture and is refused; the second is the same report without
    // it. Only the second is stored.
    ASSERT_EQ(creates.size(), 2);
    EXPECT_TRUE(postedRecord(creates[0]).contains("embed"));
    EXPECT_FALSE(postedRecord(creates[1]).contains("embed"));
    EXPECT_EQ(postsStored(standin), 1);

    const PostOutcome second = posting.post(eew(2, QStringLiteral("第2報"), large));
    EXPECT_TRUE(second.ok);
    // The limit learned from the refusal is now checked before the upload, so the second report
    // costs a single create.
    EXPECT_EQ(callsOf(standin, UploadBlob).size(), 1) << "not uploaded again";
    ASSERT_EQ(posting.errors().size(), 2);
    EXPECT_TRUE(posting.errors()[1].startsWith("Error: Bluesky.UploadBlob | 画像が1000000バイト"))
        << posting.errors()[1].toStdString();

    // Remembering the limit must not turn pictures off altogether: 900,000 bytes are still
    // uploaded and embedded.
    const PostOutcome third = posting.post(eew(3, QStringLiteral("第3報"), small));
    EXPECT_TRUE(third.ok);
    EXPECT_TRUE(postedRecord(callsOf(standin, CreateRecord).last()).contains("embed"));
    EXPECT_EQ(posting.errors().size(), 2);
    // Two creates for the first report and one each for the second and third.
    EXPECT_EQ(callsOf(standin, CreateRecord).size(), 4);
}

// A refresh that gives a session which cannot be kept (a DID with a line
// break) is never taken: with the app password Zentrel logs in again, without
// it the report fails with one line.
TEST(BlueskyDestination, ARenewedSessionThatCannotBeKeptIsNeverTaken) {
    struct Case {
        bool withPassword;
        QStringList trail;
        bool ok;
    };
    // The refresh is answered with 200 in both cases; it is the content of the session that is
    // refused. The password decides whether there is another way to a session.
    const Case cases[] = {
        {true,
         {"createRecord 400", "refreshSession 200", "createSession 200", "createRecord 200"},
         true},
        {false, {"createRecord 400", "refreshSession 200"}, false},
    };
    for (const Case &c : cases) {
        ApiStandin standin(blueskyOptions(
            {QStringLiteral("access_seconds=1"), QStringLiteral("opaque_tokens=1")}));
        BlueskyAuthorization authorization(endpointOf(standin));
        ASSERT_TRUE(authorization.login(StandinHandle, StandinAppPassword).ok);
        BlueskyAccount account = accountOf(standin);
        account.session = authorization.session();
        // Leaves the refresh token as the only way to renew the session.
        if (!c.withPassword)
            account.appPassword.clear();
        Posting posting(account);
        QThread::msleep(1200); // the access token runs out
        // "pass" goes to the create, which gets its 400 for the expired token anyway. The hostile
        // value then meets the refresh, and a login after that is answered normally.
        standin.queueFaults({QStringLiteral("pass"), QStringLiteral("hostile:value-newline")});
        const PostOutcome outcome = posting.post(eew(1, QStringLiteral("続報")));
        EXPECT_EQ(outcome.ok, c.ok) << outcome.message.toStdString();
        EXPECT_EQ(callTrail(standin).mid(1), c.trail);
        // sessionChanged is what gets a session stored, so a DID with a line break must not appear
        // in any announcement.
        for (const QList<QVariant> &session : posting.sessions)
            EXPECT_EQ(session[0].value<BlueskySession>().did, StandinDid);
        // One announcement for the new login, none for the refused refresh.
        EXPECT_EQ(posting.sessions.size(), c.ok ? 1 : 0);
        const QStringList errors = posting.errors();
        if (c.ok) {
            EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        } else {
            // The report's failure is told under the refresh that caused it, and the create adds
            // no line of its own.
            EXPECT_EQ(errors, QStringList{"Error: Bluesky.RefreshSession | did in the server's "
                                          "answer cannot be kept (it is not a DID)"});
        }
    }
}

// What a PDS says reaches the report as one short clean line: a message of
// 4,000,000 characters, one with line breaks, escapes and direction
// overrides, one that echoes the request's credentials.
TEST(BlueskyDestination, APdsMessageReachesTheReportAsOneShortCleanLine) {
    ApiStandin standin(blueskyOptions());
    Posting posting(accountOf(standin));
    // Logs in first, so the faults below meet the creates and the session's tokens are known for
    // the search in the messages.
    ASSERT_TRUE(posting.post(eew(1, QStringLiteral("第1報"))).ok);
    const BlueskySession session = posting.sessions[0][0].value<BlueskySession>();
    quint64 sequence = 1;
    for (const HostileMessage &m : HostileMessages) {
        standin.queueFaults({QString::fromLatin1(m.fault)});
        const qsizetype before = posting.errors().size();
        const PostOutcome outcome = posting.post(eew(++sequence, QStringLiteral("続報")));
        EXPECT_FALSE(outcome.ok) << m.fault;
        const QStringList errors = posting.errors().mid(before);
        ASSERT_EQ(errors.size(), 1) << m.fault;
        // The line shown and the outcome's message are the same text, so the checks on the message
        // below hold for both.
        EXPECT_EQ(errors[0], QStringLiteral("Error: Bluesky.CreateRecord | ") + outcome.message);
        EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("HTTP/1.1 40")));
        ExpectShownAsOneCleanLine(outcome.message, m, QStringLiteral("Bearer ****"));
        EXPECT_FALSE(outcome.message.contains(session.accessJwt)) << m.fault;
    }
}

TEST(BlueskyDestination, RepliesNameRootAndParentAndARefusedReplyGoesOnItsOwn) {
    struct Case {
        QStringList serviceOptions;
        bool replyOnWire;
        QString errorStart;
    };
    // In the second case the server refuses records with a reply, and the report has to appear as
    // a post of its own with one line about it.
    const Case cases[] = {
        {{}, true, QString()},
        {{QStringLiteral("refuse_replies=1")}, false, QStringLiteral("Error: Bluesky.Reply | ")},
    };
    for (const Case &c : cases) {
        ApiStandin standin(blueskyOptions(c.serviceOptions));
        Posting posting(accountOf(standin));
        const PostOutcome first = posting.post(eew(1, QStringLiteral("第1報")));
        const PostOutcome second = posting.post(eew(2, QStringLiteral("第2報")));
        ASSERT_TRUE(first.ok && second.ok);
        Report third = eew(3, QStringLiteral("第3報"));
        // The parent is the second post and the root the first, two different ids, so that a
        // mix-up of the two shows.
        third.replyTo = second.postId;
        third.threadRoot = first.postId;
        const PostOutcome outcome = posting.post(third);

        EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
        // The refused reply was not stored, so its repeat without the reply brings the count to
        // three and not four.
        EXPECT_EQ(postsStored(standin), 3);
        // The last create is the one that was accepted; in the refused case that is the repeat,
        // which has no reply.
        const QJsonObject reply =
            postedRecord(callsOf(standin, CreateRecord).last())[QStringLiteral("reply")].toObject();
        EXPECT_EQ(!reply.isEmpty(), c.replyOnWire);
        if (c.replyOnWire) {
            // Joins URI and CID with a space, the form of a post id, so each reference can be
            // compared with the id the earlier post returned.
            const auto refOf = [&](const char *end) {
                const QJsonObject ref = reply[QLatin1String(end)].toObject();
                return ref[QStringLiteral("uri")].toString() + QLatin1Char(' ') +
                       ref[QStringLiteral("cid")].toString();
            };
            EXPECT_EQ(refOf("root"), first.postId);
            EXPECT_EQ(refOf("parent"), second.postId);
        }
        EXPECT_EQ(posting.errors().size(), c.errorStart.isEmpty() ? 0 : 1);
        if (!c.errorStart.isEmpty()) {
            EXPECT_TRUE(posting.errors()[0].startsWith(c.errorStart));
        }
    }
}

// A reply refused for something else than its target (a validation error,
// a server failure) is not posted again on its own under a misleading line.
TEST(BlueskyDestination, ARecordRefusedForWhatItHoldsIsNotSentAgainAsAPostOfItsOwn) {
    ApiStandin standin(blueskyOptions());
    Posting posting(accountOf(standin));
    const PostOutcome first = posting.post(eew(1, QStringLiteral("第1報")));
    ASSERT_TRUE(first.ok);
    // A plain 400 whose error does not concern the reply's target, unlike the one given by
    // refuse_replies.
    standin.queueFaults({QStringLiteral("status:400")});
    Report reply = eew(2, QStringLiteral("第2報"));
    // For the second post of a thread, root and parent are the same post.
    reply.replyTo = reply.threadRoot = first.postId;
    const PostOutcome outcome = posting.post(reply);
    EXPECT_FALSE(outcome.ok);
    // One create for the first post and one for the reply; a third would be the repeat that must
    // not happen.
    EXPECT_EQ(callsOf(standin, CreateRecord).size(), 2);
    ASSERT_EQ(posting.errors().size(), 1);
    EXPECT_EQ(posting.errors()[0].toStdString(),
              "Error: Bluesky.CreateRecord | HTTP/1.1 400 Bad Request: InvalidRequest: Fault "
              "requested by the test (400)");
}

TEST(BlueskyDestination, AReplyToAnIdItDidNotGiveGoesOnItsOwn) {
    ApiStandin standin(blueskyOptions());
    Posting posting(accountOf(standin));
    Report report = eew(1, QStringLiteral("第1報"));
    // An id without the URI and CID of a Bluesky record cannot be turned into a reply reference.
    report.replyTo = report.threadRoot = QStringLiteral("1234567890");
    EXPECT_TRUE(posting.post(report).ok);
    // The reply is dropped before sending, so the report still goes out and the line tells that it
    // stands alone.
    EXPECT_FALSE(postedRecord(callsOf(standin, CreateRecord).last()).contains("reply"));
    ASSERT_EQ(posting.errors().size(), 1);
    EXPECT_TRUE(posting.errors()[0].startsWith("Error: Bluesky.Reply | "));
}

// A host setting that is not a host name: the destination stays on, and
// each report fails with one line that says why.
TEST(BlueskyDestination, AnUnusableHostSettingFailsEachReportWithALine) {
    ApiStandin standin(blueskyOptions());
    BlueskyAccount account = accountOf(standin);
    // A scheme in front makes a working host name unusable, so the failure comes from the setting
    // and not from the server.
    account.endpoint.host = QStringLiteral("https://") + account.endpoint.host;
    Posting posting(account);
    EXPECT_TRUE(posting.destination.takes(eew(1, {})));
    for (quint64 n : {1, 2})
        EXPECT_FALSE(posting.post(eew(n, QStringLiteral("本文"))).ok);
    // Two reports give two equal lines. The login at start adds none of its own.
    EXPECT_EQ(posting.told(), QStringList(2, QStringLiteral("Error: Bluesky.CreateRecord | ") +
                                                 LogMessage::BadHost));
    // The host is checked before anything is sent, so not even a login reached the server.
    EXPECT_TRUE(standin.requests().isEmpty());
}

} // namespace
