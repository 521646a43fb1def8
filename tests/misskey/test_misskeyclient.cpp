// Posting notes through MisskeyClient and MisskeyDestination against the
// Misskey stand-in over real HTTPS on loopback.
#include "misskey/misskeyauthorization.h"
#include "misskey/misskeyclient.h"
#include "misskey/misskeydestination.h"

#include "common/logplaces.h"
#include "misskeystandin.h"
#include "support/cleanline.h"

#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace MisskeyStandin;

namespace {

// Report lines are compared as the callback's two texts joined by a bar. The error form ends at
// the bar, so a test can append the message it expects.
const QString CreateNoteOk = QStringLiteral("Info: Misskey.CreateNote|OK");
const QString CreateNoteError = QStringLiteral("Error: Misskey.CreateNote|");

class MisskeyClientTest : public ::testing::Test {
protected:
    explicit MisskeyClientTest(const QStringList &serviceOptions = {})
        : standin(options(serviceOptions)) {}

    PostOutcome post(const Report &report) { return post(account(standin), report); }

    // A new client is made for each post, so nothing a client remembers can carry over. What links
    // one post to the next is the id the test itself puts into replyTo.
    PostOutcome post(const MisskeyAccount &account, const Report &report) {
        MisskeyClient client(account);
        return client.post(report, {}, [this](const QString &t1, const QString &t2) {
            reports << t1 + QLatin1Char('|') + t2;
        });
    }

    static Report report(const QString &text, const QString &picture = {}) {
        Report r;
        r.sequence = 1;
        r.kind = ReportKind::Eew;
        r.text = text;
        r.picture = picture;
        r.eventId = QStringLiteral("20240101161010");
        r.reportNumber = QStringLiteral("3");
        // The age limit also bounds the wait a server can ask for: the fault test expects a longer
        // one to be reduced to these 60000 ms.
        r.msUntilStale = 60000;
        return r;
    }

    // The file is exactly bytes long: 8 for the signature and the rest filler, so bytes must be at
    // least 8. A second call overwrites the same map.png. The file is closed as the function
    // returns, which writes out its data before the client reads it.
    QString picture(qsizetype bytes = 2048) {
        const QString path = dir.filePath(QStringLiteral("map.png"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(bytes - 8, 'x'));
        return path;
    }

    // A negative index means the latest note. With no notes at all the result is an empty object,
    // so the caller's expectation fails instead of reading past the list.
    QJsonObject noteRequest(int index = -1) const {
        const QList<QJsonObject> notes = requestsTo(standin, NotesCreate);
        if (notes.isEmpty())
            return {};
        return notes.at(index < 0 ? notes.size() - 1 : index);
    }

    static QJsonObject json(const QJsonObject &record) {
        return record.value(QStringLiteral("json")).toObject();
    }

    QTemporaryDir dir;
    ApiStandin standin;
    QStringList reports;
};

TEST_F(MisskeyClientTest, PostsTheTextAndThePictureAsOneNote) {
    struct Case {
        const char *name;
        bool withPicture;
    };
    for (const Case &c : {Case{"text alone", false}, Case{"with a picture", true}}) {
        SCOPED_TRACE(c.name);
        reports.clear();
        const int uploadsBefore = int(requestsTo(standin, DriveCreate).size());
        const PostOutcome outcome =
            post(report(QStringLiteral("震度4 石川県能登"), c.withPicture ? picture() : QString()));

        ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
        // One line with a picture as well: an upload that succeeds is not reported, only one that
        // fails.
        EXPECT_EQ(reports, QStringList{CreateNoteOk});
        const QJsonObject note = noteRequest();
        EXPECT_EQ(outcome.postId, note.value(QStringLiteral("note_id")).toString());
        EXPECT_TRUE(note.value(QStringLiteral("token_ok")).toBool());
        EXPECT_EQ(json(note).value(QStringLiteral("text")).toString(),
                  QStringLiteral("震度4 石川県能登"));
        EXPECT_EQ(json(note).value(QStringLiteral("visibility")).toString(),
                  QStringLiteral("public"));
        EXPECT_FALSE(json(note).contains(QStringLiteral("replyId")));

        const QList<QJsonObject> uploads = requestsTo(standin, DriveCreate);
        EXPECT_EQ(uploads.size(), uploadsBefore + (c.withPicture ? 1 : 0));
        if (c.withPicture) {
            const QJsonArray parts = uploads.last().value(QStringLiteral("parts")).toArray();
            ASSERT_EQ(parts.size(), 1);
            EXPECT_EQ(parts[0][QStringLiteral("name")].toString(), QStringLiteral("file"));
            EXPECT_EQ(parts[0][QStringLiteral("filename")].toString(), QStringLiteral("map.png"));
            // The recorded data is a number, compared with the 2048 bytes picture() writes by
            // default.
            EXPECT_EQ(parts[0][QStringLiteral("data")].toInt(), 2048);
            EXPECT_TRUE(uploads.last().value(QStringLiteral("token_ok")).toBool());
            // The note refers to the picture by the id from the upload's answer, so the upload has
            // to be finished before the note is sent.
            EXPECT_EQ(json(note).value(QStringLiteral("fileIds")).toArray(),
                      QJsonArray{QStringLiteral("9file0001")});
        } else {
            // The key has to be absent, not present with an empty list.
            EXPECT_FALSE(json(note).contains(QStringLiteral("fileIds")));
        }
    }
}

TEST_F(MisskeyClientTest, ThePicturesDescriptionIsItsComment) {
    Report r = report(QStringLiteral("震度4"), picture());
    r.altText = QStringLiteral("緊急地震速報（警報） 第3報の画像: 震央 石川県能登地方、M7.6");
    ASSERT_TRUE(post(r).ok);
    const QList<QJsonObject> uploads = requestsTo(standin, DriveCreate);
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads[0].value(QStringLiteral("comment")).toString(), r.altText);

    // No description: no comment at all, rather than an empty one.
    ASSERT_TRUE(post(report(QStringLiteral("震度4"), picture())).ok);
    EXPECT_TRUE(requestsTo(standin, DriveCreate).last().value(QStringLiteral("comment")).isNull());
}

TEST_F(MisskeyClientTest, TheVisibilitySettingGoesWithTheNote) {
    MisskeyAccount home = account(standin);
    home.visibility = QStringLiteral("home");
    ASSERT_TRUE(post(home, report(QStringLiteral("テスト"))).ok);
    EXPECT_EQ(json(noteRequest()).value(QStringLiteral("visibility")).toString(),
              QStringLiteral("home"));
}

// Misskey has no idempotency key: a note that may have been made is never
// sent again, whatever the fault.
TEST_F(MisskeyClientTest, EachFaultIsOneErrorAndOneRequest) {
    struct Case {
        const char *fault;
        const char *messageHas;
        qint64 retryAfterMs;
    };
    // The wait is given in milliseconds: 2 s become 2000. A wait of 1000000000000 s is cut to the
    // report's msUntilStale of 60000, and the message names both the figure asked for and the one
    // kept. The faults that name no wait give 0.
    const Case cases[] = {
        {"status:401", "401 AUTHENTICATION_FAILED", 0},
        {"status:403", "403 PERMISSION_DENIED", 0},
        {"status:429",
         "429 RATE_LIMIT_EXCEEDED: Rate limit exceeded. Please try again later. "
         "(the server asks to wait 2 s)",
         2000},
        // However long a server asks to wait, the wait kept ends with the age limit.
        {"ratelimit:Retry-After=1000000000000",
         "(the server asks to wait 1000000000000 s) "
         "(待機の指示 1000000000000秒は長すぎるため60秒に縮めます)",
         60000},
        {"status:500", "500 INTERNAL_ERROR", 0},
        {"status:503", "503 INTERNAL_ERROR", 0},
        {"drop", "", 0},
        {"stall", "", 0},
        {"redirect", "302", 0},
        {"huge", "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        reports.clear();
        const qsizetype before = requestsTo(standin, NotesCreate).size();
        // The fault is used up by the one request this case sends, so the next case and the last
        // post of the test meet a working server.
        standin.queueFaults({QString::fromLatin1(c.fault)});
        const PostOutcome outcome = post(report(QStringLiteral("震度5弱")));

        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.postId.isEmpty());
        EXPECT_TRUE(outcome.message.contains(QString::fromUtf8(c.messageHas)))
            << outcome.message.toStdString();
        // Needed beside the check above, because any message contains the empty text that drop,
        // stall and huge expect.
        EXPECT_FALSE(outcome.message.isEmpty());
        EXPECT_EQ(outcome.retryAfterMs, c.retryAfterMs);
        // The line reported and the message in the outcome have to be the same text.
        EXPECT_EQ(reports, QStringList{CreateNoteError + outcome.message});
        // Shows that nothing was sent twice, not even after a drop or a stall, where the client
        // cannot know whether the note was made.
        EXPECT_EQ(requestsTo(standin, NotesCreate).size(), before + 1);
        EXPECT_FALSE(outcome.message.contains(Token));
    }
    // And the next report goes out as usual.
    EXPECT_TRUE(post(report(QStringLiteral("続報"))).ok);
}

// What the server says reaches the report as one short clean line: a
// message of 4,000,000 characters, one with line breaks, escapes and
// direction overrides, one that echoes the token sent as "i".
TEST_F(MisskeyClientTest, AServerMessageReachesTheReportAsOneShortCleanLine) {
    for (const HostileMessage &m : HostileMessages) {
        SCOPED_TRACE(m.fault);
        reports.clear();
        standin.queueFaults({QString::fromLatin1(m.fault)});
        const PostOutcome outcome = post(report(QStringLiteral("震度5弱")));
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(reports, QStringList{CreateNoteError + outcome.message});
        // The status code still leads the line, however the server's own text was shortened or
        // masked.
        EXPECT_TRUE(outcome.message.startsWith(QStringLiteral("40")));
        // The token goes in the body as "i".
        ExpectShownAsOneCleanLine(outcome.message, m, QStringLiteral("\"i\":\"****\""));
        EXPECT_FALSE(outcome.message.contains(Token));
    }
}

TEST_F(MisskeyClientTest, AFailedUploadLeavesThePictureOutUnlessTheAccountIsRefused) {
    struct Case {
        const char *fault;
        bool posted;
    };
    // A 403 PERMISSION_DENIED refuses the token the drive, not the notes.
    for (const Case &c : {Case{"status:503", true}, Case{"drop", true}, Case{"status:429", true},
                          Case{"status:403", true}, Case{"status:401", false}}) {
        SCOPED_TRACE(c.fault);
        reports.clear();
        const qsizetype notesBefore = requestsTo(standin, NotesCreate).size();
        const qsizetype uploadsBefore = requestsTo(standin, DriveCreate).size();
        standin.queueFaults({QString::fromLatin1(c.fault)});
        const PostOutcome outcome = post(report(QStringLiteral("震度3"), picture()));

        EXPECT_EQ(outcome.ok, c.posted) << outcome.message.toStdString();
        EXPECT_EQ(requestsTo(standin, DriveCreate).size(), uploadsBefore + 1);
        EXPECT_EQ(requestsTo(standin, NotesCreate).size(), notesBefore + (c.posted ? 1 : 0));
        // A note that goes out without its picture leaves two lines, the upload's error and then
        // OK. A refused account leaves the upload's error alone, without a second line for the
        // note that was not sent.
        ASSERT_EQ(reports.size(), c.posted ? 2 : 1);
        EXPECT_TRUE(reports[0].startsWith(QStringLiteral("Error: Misskey.UploadFile|")));
        if (c.posted) {
            EXPECT_EQ(reports[1], CreateNoteOk);
            EXPECT_FALSE(json(noteRequest()).contains(QStringLiteral("fileIds")));
        }
    }
}

TEST_F(MisskeyClientTest, AnUnreadablePictureIsLeftOut) {
    // The path names a file that was not created, so the failure comes from reading it and no
    // upload request is sent. It is reported under the same heading as a failed upload, and the
    // note goes out with its text alone.
    const PostOutcome outcome =
        post(report(QStringLiteral("震度3"), dir.filePath(QStringLiteral("missing.png"))));
    EXPECT_TRUE(outcome.ok);
    EXPECT_TRUE(requestsTo(standin, DriveCreate).isEmpty());
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("Error: Misskey.UploadFile|")));
    EXPECT_EQ(reports[1], CreateNoteOk);
}

TEST_F(MisskeyClientTest, ATextOverTheLimitIsCutInCodePointsAndTheCutReported) {
    const QString emoji = QStringLiteral("🌊"); // one code point, two UTF-16 units
    struct Case {
        const char *name;
        QString text;
        QString sent;
    };
    // With a limit of L this is L - 1 letters and one emoji: L code points but L + 1 UTF-16 units.
    // A count in units would cut it, so the text arriving unchanged shows that code points are
    // counted.
    const QString fits = QString(MisskeyClient::TextLimit - 1, QLatin1Char('a')) + emoji;
    // This is L - 2 letters, two emoji and a b, L + 1 code points in all. The ellipsis needs a
    // place too, so the cut drops both the b and the second emoji and keeps L - 2 + 1 + 1 = L.
    const QString over = QString(MisskeyClient::TextLimit - 2, QLatin1Char('a')) + emoji + emoji +
                         QStringLiteral("b");
    const Case cases[] = {
        {"exactly the limit, astral included", fits, fits},
        {"one over", over,
         QString(MisskeyClient::TextLimit - 2, QLatin1Char('a')) + emoji + QStringLiteral("…")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        const PostOutcome outcome = post(report(c.text));
        ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
        EXPECT_EQ(json(noteRequest()).value(QStringLiteral("text")).toString(), c.sent);
        if (c.text == c.sent) {
            EXPECT_EQ(reports, QStringList{CreateNoteOk});
        } else {
            ASSERT_EQ(reports.size(), 2);
            // The line names the report by its label and gives the limit, and it comes before the
            // line for the note itself.
            EXPECT_EQ(reports[0], QStringLiteral("Error: Misskey.CutText|") +
                                      MisskeyPlace::TextCut.arg(report(c.text).label())
                                          .arg(MisskeyClient::TextLimit));
            EXPECT_EQ(reports[1], CreateNoteOk);
        }
    }
}

TEST_F(MisskeyClientTest, AReplyNamesItsNoteAndARefusedOneIsPostedOnItsOwn) {
    // A real note has to exist first, as its id is the target of the case that succeeds and the
    // thread root of both.
    const PostOutcome first = post(report(QStringLiteral("第1報")));
    ASSERT_TRUE(first.ok);
    struct Case {
        const char *name;
        QString replyTo;
        bool refused;
    };
    for (const Case &c : {Case{"to a note that exists", first.postId, false},
                          Case{"to a note that is gone", QStringLiteral("9gone"), true}}) {
        SCOPED_TRACE(c.name);
        reports.clear();
        const qsizetype before = requestsTo(standin, NotesCreate).size();
        Report r = report(QStringLiteral("第2報"));
        r.replyTo = c.replyTo;
        // In the second case the root exists while replyTo does not, so the check of replyId below
        // shows that the reply goes to replyTo and not to the root.
        r.threadRoot = first.postId;
        const PostOutcome outcome = post(r);

        ASSERT_TRUE(outcome.ok) << outcome.message.toStdString();
        const QList<QJsonObject> notes = requestsTo(standin, NotesCreate);
        // A refused reply takes two requests: the one with replyId at index before, and a second
        // without it. Sending again cannot double the note here, because the 400 says that the
        // first was not made.
        ASSERT_EQ(notes.size(), before + (c.refused ? 2 : 1));
        EXPECT_EQ(json(notes[before]).value(QStringLiteral("replyId")).toString(), c.replyTo);
        // The id has to come from the last request, since the refused one made no note.
        EXPECT_EQ(outcome.postId, notes.last().value(QStringLiteral("note_id")).toString());
        if (c.refused) {
            EXPECT_EQ(notes[before].value(QStringLiteral("answer")).toInt(), 400);
            EXPECT_FALSE(json(notes.last()).contains(QStringLiteral("replyId")));
            ASSERT_EQ(reports.size(), 2);
            EXPECT_TRUE(reports[0].startsWith(QStringLiteral("Error: Misskey.Reply|")));
            EXPECT_TRUE(reports[0].contains(QStringLiteral("NO_SUCH_REPLY_TARGET")));
            EXPECT_EQ(reports[1], CreateNoteOk);
        } else {
            EXPECT_EQ(reports, QStringList{CreateNoteOk});
        }
    }
}

// A refused reply is not a refused account: 401 and 429 are not retried.
TEST_F(MisskeyClientTest, ARefusedAccountOrAWaitIsNotTakenForARefusedReply) {
    for (const char *fault : {"status:401", "status:429"}) {
        SCOPED_TRACE(fault);
        reports.clear();
        const qsizetype before = requestsTo(standin, NotesCreate).size();
        // A single fault is queued, so a second attempt without replyId would succeed and post
        // would return true. Both the outcome and the request count would give it away.
        standin.queueFaults({QString::fromLatin1(fault)});
        Report r = report(QStringLiteral("第2報"));
        r.replyTo = QStringLiteral("9note0001");
        EXPECT_FALSE(post(r).ok);
        EXPECT_EQ(requestsTo(standin, NotesCreate).size(), before + 1);
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].startsWith(CreateNoteError));
    }
}

TEST_F(MisskeyClientTest, TheAccessLogShowsNoToken) {
    MisskeyAccount logged = account(standin);
    logged.endpoint.accessLogFile = dir.filePath(QStringLiteral("access.log"));
    ASSERT_TRUE(post(logged, report(QStringLiteral("震度1"), picture())).ok);
    // The second post is made to fail so that the log also holds an error answer, where a token
    // could appear as well.
    standin.queueFaults({QStringLiteral("status:401")});
    EXPECT_FALSE(post(logged, report(QStringLiteral("震度2"))).ok);

    QFile file(logged.endpoint.accessLogFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(log.contains(QStringLiteral("/api/drive/files/create")));
    EXPECT_TRUE(log.contains(QStringLiteral("/api/notes/create")));
    // The note's text in the log shows that request bodies are written there. The token is part of
    // that body, so its absence has to come from the masking that the asterisks show.
    EXPECT_TRUE(log.contains(QStringLiteral("震度1")));
    EXPECT_TRUE(log.contains(QStringLiteral("AUTHENTICATION_FAILED")));
    EXPECT_TRUE(log.contains(QStringLiteral("****")));
    EXPECT_FALSE(log.contains(Token));
}

TEST_F(MisskeyClientTest, AnUnusableHostSettingFailsEachReportWithALine) {
    MisskeyAccount a = account(standin);
    // The path makes the host setting unusable, so the post fails before any request, yet it still
    // gives one error line under the note's usual heading.
    a.endpoint.host = standin.host() + QStringLiteral("/api");
    const PostOutcome outcome = post(a, report(QStringLiteral("震度3")));
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(reports, QStringList{CreateNoteError + LogMessage::BadHost});
    EXPECT_TRUE(standin.requests().isEmpty());
}

// Note ids sent as numbers, beyond a double's exact range, are the post's id
// to the last digit: the post was made, and a later report can answer it.
class NumericIdTest : public MisskeyClientTest {
protected:
    NumericIdTest() : MisskeyClientTest({QStringLiteral("numeric_ids=1")}) {}
};

TEST_F(NumericIdTest, ANoteIdGivenAsANumberIsThePostsId) {
    const PostOutcome first = post(report(QStringLiteral("第1報")));
    Report later = report(QStringLiteral("第2報"));
    later.replyTo = first.postId;
    const PostOutcome second = post(later);

    ASSERT_TRUE(first.ok) << first.message.toStdString();
    // Doubles of this size are 1024 apart, so an id read as one would come out as
    // 9100000000000000000 and lose its last digit. The reply below would then name a note that
    // does not exist.
    EXPECT_EQ(first.postId, QStringLiteral("9100000000000000001"));
    EXPECT_TRUE(second.ok);
    EXPECT_EQ(json(noteRequest()).value(QStringLiteral("replyId")).toString(), first.postId);
    // Two OK lines and no line about a refused reply: the id went back in a form the server
    // recognised.
    EXPECT_EQ(reports, (QStringList{CreateNoteOk, CreateNoteOk})) << "the reply was taken";
}

// A token made on the settings page without some of the permissions Zentrel
// needs: the log says which one, though Misskey's answer does not.
TEST(MisskeyPermissions, EachRefusalNamesThePermissionTheTokenLacks) {
    // connects is the result of checking the token and posts that of sending a note. They are
    // separate because they need different permissions, so a token can pass one and fail the
    // other.
    struct Case {
        const char *granted;
        bool connects;
        bool posts;
        bool withPicture;
        const char *lineHas;
    };
    const Case cases[] = {
        {"token_permissions=read:account,write:notes,write:drive", true, true, true, ""},
        // As the README once told users to make it: it posts, but cannot be checked.
        {"token_permissions=write:notes,write:drive", false, true, true,
         "403 PERMISSION_DENIED: Your app does not have the necessary permissions to use this "
         "endpoint. (the token lacks the permission read:account that i needs: make a token "
         "with read:account,write:notes,write:drive)"},
        {"token_permissions=read:account,write:notes", true, true, false,
         "the token lacks the permission write:drive that drive/files/create needs"},
        {"token_permissions=read:account,write:drive", true, false, true,
         "the token lacks the permission write:notes that notes/create needs"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG\r\n\x1a\nmap");
    file.close();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.granted);
        ApiStandin standin(options({QString::fromLatin1(c.granted)}));
        MisskeyAuthorization auth(endpoint(standin));
        const AuthStep step = auth.useToken(Token);
        EXPECT_EQ(step.ok, c.connects);
        // The error of the token check goes in first, and is empty when the check succeeded. The
        // text looked for may come from that check or from the post, so both are searched
        // together.
        QStringList lines{step.error};

        Report r;
        r.text = QStringLiteral("震度3");
        r.picture = path;
        const PostOutcome outcome =
            MisskeyClient(account(standin)).post(r, {}, [&](const QString &t1, const QString &t2) {
                lines << t1 + QLatin1Char('|') + t2;
            });
        EXPECT_EQ(outcome.ok, c.posts) << outcome.message.toStdString();
        const QList<QJsonObject> notes = requestsTo(standin, NotesCreate);
        if (c.posts) {
            ASSERT_EQ(notes.size(), 1);
            // A token without write:drive still posts, but without fileIds. The case that cannot
            // post has no note to look at, so its withPicture is not used.
            EXPECT_EQ(notes[0].value(QStringLiteral("json"))[QStringLiteral("fileIds")].isArray(),
                      c.withPicture);
        }
        const QString joined = lines.join(QLatin1Char('\n'));
        EXPECT_TRUE(joined.contains(QString::fromUtf8(c.lineHas))) << joined.toStdString();
    }
}

class MisskeyDestinationTest : public MisskeyClientTest {};

TEST_F(MisskeyDestinationTest, TakesEveryReportWhileOnWithAToken) {
    struct Case {
        const char *name;
        bool enabled;
        QString host;
        QString token;
        bool takes;
    };
    const Case cases[] = {
        {"on and connected", true, QStringLiteral("misskey.example"), Token, true},
        {"off", false, QStringLiteral("misskey.example"), Token, false},
        {"no token", true, QStringLiteral("misskey.example"), {}, false},
        // An unusable host fails each report with a line instead of silence.
        {"no host", true, {}, Token, true},
        {"a host with a path", true, QStringLiteral("misskey.example/api"), Token, true},
    };
    // One destination serves all the cases, so they also show that setAccount replaces the earlier
    // account completely: after the case without a token the next one is taken again.
    MisskeyDestination destination(MisskeyAccount{});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MisskeyAccount a;
        a.enabled = c.enabled;
        a.endpoint.host = c.host;
        a.accessToken = c.token;
        destination.setAccount(a);
        for (ReportKind kind : {ReportKind::Eew, ReportKind::Kmm, ReportKind::Manual}) {
            Report r;
            r.kind = kind;
            // Only the switch and the token decide, not the kind of report or the form of the
            // host.
            EXPECT_EQ(destination.takes(r), c.takes);
        }
    }
    EXPECT_EQ(destination.name(), QStringLiteral("Misskey"));
}

TEST_F(MisskeyDestinationTest, PostsOnItsThreadWithTheAccountLastSet) {
    MisskeyAccount wrong = account(standin);
    wrong.accessToken = QStringLiteral("not-a-token");
    MisskeyDestination destination(wrong);
    destination.setAccount(account(standin));
    // Both spies are made before the post, so that no signal is missed.
    QSignalSpy done(&destination, &Destination::finished);
    QSignalSpy clientReports(&destination, &Destination::clientReport);

    destination.post(report(QStringLiteral("震度6弱"), picture()));
    // The wait runs the event loop until finished arrives. Its 10 s are well above the 2.5 s
    // timeout of a request, so even a post that fails by timeout can still report its outcome.
    ASSERT_TRUE(done.wait(10000));
    const auto outcome = done.at(0).at(1).value<PostOutcome>();
    EXPECT_TRUE(outcome.ok) << outcome.message.toStdString();
    EXPECT_EQ(outcome.postId, noteRequest().value(QStringLiteral("note_id")).toString());
    ASSERT_EQ(clientReports.size(), 1);
    // The signal carries the heading and the text as separate arguments, so the first has no bar
    // or OK after it.
    EXPECT_EQ(clientReports.at(0).at(0).toString(), QStringLiteral("Info: Misskey.CreateNote"));
}

} // namespace
