// The 投稿先 page of the options window against the Mastodon, Misskey and
// Bluesky stand-ins over real HTTPS on loopback: connecting each kind of
// account with the browser and the question injected, what a failure
// leaves, 解除, the on box, test posts, the settings file, and one slow
// destination holding back no other.
#include "optionswindowfixture.h"

#include "common/cipher.h"
#include "common/logplaces.h"
#include "compose/defaults.h"
#include "settings/destinationsettings.h"
#include "support/apistandin.h"
#include "support/cleanline.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

const QString TestPostText = QStringLiteral("Zentrel のテスト投稿です。");
const char *const MastodonAccount = "@zentrel";
const char *const MisskeyAccount = "@zentrel_standin";
// The row shows the handle with an @ in front; the Handle field is filled with the same name
// without it.
const char *const BlueskyAccount = "@zentrel.standin.test";
const QString BlueskyHandle = QStringLiteral("zentrel.standin.test");
const QString BlueskyPassword = QStringLiteral("abcd-efgh-ijkl-mnop");
const QString MisskeyToken = QStringLiteral("MisskeyStandinToken0123456789abcdef");

QString path(const QJsonObject &request) {
    return request[QStringLiteral("path")].toString();
}

// The texts of the posts a service's stand-in was asked to make, and of
// those it made.
struct Posts {
    // made holds those of asked that were answered with 200, in the same order, so a refused post
    // adds to asked alone.
    QStringList asked, made;
};

// Each service has its own posting path and keeps the text elsewhere: Mastodon as a field of the
// request, Misskey and Bluesky inside the JSON body. Requests on other paths, such as the question
// for the instance's limits, are left out.
Posts postsOn(const ApiStandin &standin) {
    Posts posts;
    for (const QJsonObject &r : standin.requests()) {
        const QJsonObject json = r[QStringLiteral("json")].toObject();
        QString text;
        if (path(r) == QStringLiteral("/api/v1/statuses"))
            text = r[QStringLiteral("status")].toString();
        else if (path(r) == QStringLiteral("/api/notes/create"))
            text = json[QStringLiteral("text")].toString();
        else if (path(r) == QStringLiteral("/xrpc/com.atproto.repo.createRecord"))
            text = json[QStringLiteral("record")].toObject()[QStringLiteral("text")].toString();
        else
            continue;
        posts.asked << text;
        if (r[QStringLiteral("answer")].toInt() == 200)
            posts.made << text;
    }
    return posts;
}

// Takes the value attribute that follows the oauth-code class within the same tag, since [^>]*
// cannot pass the tag's end. A page without it gives an empty string.
QString codeOnPage(const QString &page) {
    static const QRegularExpression code(
        QStringLiteral("class=\"oauth-code\"[^>]*value=\"([^\"]+)\""));
    return code.match(page).captured(1);
}

class DestinationsPageTest : public OptionsWindowFixture {
protected:
    // Also runs while the members below are being initialized, so it may use certs but nothing
    // declared after it.
    ApiStandin::Options on(const QString &service, const QStringList &options = {}) const {
        ApiStandin::Options o;
        o.service = service;
        o.serviceOptions = options;
        o.certDir = certs.path();
        o.stallSeconds = 30;
        return o;
    }

    CoreEnvironment coreEnvironment() override {
        // create() calls this, so timeoutMs and accessLog have to be set before it.
        CoreEnvironment env = OptionsWindowFixture::coreEnvironment();
        env.twitter.caFile = mastodon.caFile();
        env.twitter.timeoutMs = timeoutMs;
        // browser is looked up at the moment of the call, which lets a test replace it after
        // create(); the same holds for answer in environment().
        env.twitter.urlOpener = [this](const QString &url) {
            opened << url;
            return browser(url);
        };
        env.accessLog = accessLog;
        return env;
    }

    OptionsEnvironment environment() override {
        OptionsEnvironment env = OptionsWindowFixture::environment();
        env.askText = [this](QWidget *, const QString &prompt, bool *ok) {
            asked << prompt;
            // No value stands for a cancelled question, an empty string for OK pressed with
            // nothing typed.
            const std::optional<QString> text = answer();
            *ok = text.has_value();
            return text.value_or(QString());
        };
        return env;
    }

    // The user's part of each authorization, as a browser and a user would do it.
    void approveMastodon() {
        // The page is opened before the question is put, so the code read here is ready when
        // answer() is called.
        browser = [this](const QString &url) {
            shownCode = codeOnPage(mastodon.openPage(url));
            return true;
        };
        answer = [this] { return std::optional<QString>(shownCode); };
    }
    // MiAuth shows no code to copy: opening the page gives the permission, and the question is
    // then confirmed with an empty text.
    void approveMisskey() {
        browser = [this](const QString &url) { return !misskey.openPage(url).isEmpty(); };
        answer = [] { return std::optional<QString>(QString()); };
    }

    void type(const QString &name, const QString &text) const {
        if (auto *edit = find<QLineEdit>(name.toLatin1().constData()))
            edit->setText(text);
    }
    // Control names are the service followed by the part, such as MastodonOnBox for Mastodon and
    // OnBox.
    void clickOn(const QString &service, const char *button) const {
        click((service + QLatin1String(button)).toLatin1().constData());
    }
    bool enabledOn(const QString &service, const char *button) const {
        return enabled((service + QLatin1String(button)).toLatin1().constData());
    }

    // Column 0 holds the destination's name, column 1 its state and column 2 its last post. A
    // missing row is recorded as a failure and gives null, which the two readers below turn into
    // an empty string.
    QTreeWidgetItem *rowOf(const QString &name) const {
        auto *list = find<QTreeWidget>("DestinationList");
        for (int i = 0; list && i < list->topLevelItemCount(); ++i) {
            if (list->topLevelItem(i)->text(0) == name)
                return list->topLevelItem(i);
        }
        ADD_FAILURE() << "no row " << name.toStdString();
        return nullptr;
    }
    QString stateOf(const QString &name) const {
        const QTreeWidgetItem *row = rowOf(name);
        return row ? row->text(1) : QString();
    }
    // Reads "-" until the first post has ended, which is what several waits look for.
    QString lastPostOf(const QString &name) const {
        const QTreeWidgetItem *row = rowOf(name);
        return row ? row->text(2) : QString();
    }
    QString message() const {
        const auto *label = find<QLabel>("DestinationMessage");
        return label ? label->text() : QString();
    }
    // A result line has the time, " - ", the destination and a colon. The line about a connection
    // has ".Connect:" after the name and so is not picked up.
    QStringList resultLines(const QString &destination) const {
        return panelLines().filter(QStringLiteral(" - ") + destination + QStringLiteral(": "));
    }
    // Each client of a connected Mastodon account asks the instance's
    // limits once, as it warms up.
    qsizetype instanceQuestions() const {
        qsizetype asked = 0;
        for (const QJsonObject &r : mastodon.requests())
            asked += path(r) == QStringLiteral("/api/v2/instance") ? 1 : 0;
        return asked;
    }
    // Opens the file afresh and gives the secrets deciphered, so it shows what a new start would
    // read and not what the core holds in memory.
    DestinationSettings onDisk() const {
        return ReadDestinationSettings(IniFile(appDir.file(QStringLiteral("Zentrel.ini"))));
    }

    // The click carries out the whole authorization before it returns, so the browser, the answer
    // and the host have to be in place by then.
    void connectMastodon() {
        approveMastodon();
        type(QStringLiteral("MastodonHost"), mastodon.host());
        clickOn(QStringLiteral("Mastodon"), "ConnectButton");
    }
    void connectMisskeyWithToken() {
        type(QStringLiteral("MisskeyHost"), misskey.host());
        type(QStringLiteral("MisskeyAccessToken"), MisskeyToken);
        clickOn(QStringLiteral("Misskey"), "ConnectButton");
    }
    void connectBluesky() {
        type(QStringLiteral("BlueskyHost"), bluesky.host());
        type(QStringLiteral("BlueskyHandle"), BlueskyHandle);
        type(QStringLiteral("BlueskyAppPassword"), BlueskyPassword);
        clickOn(QStringLiteral("Bluesky"), "ConnectButton");
    }
    // The three accounts connected and on.
    void connectAll() {
        connectMastodon();
        connectMisskeyWithToken();
        connectBluesky();
        // OnBox toggles: a newly connected account is off, so one click turns it on.
        for (const char *service : {"Mastodon", "Misskey", "Bluesky"})
            clickOn(QString::fromLatin1(service), "OnBox");
    }

    QTemporaryDir certs;
    ApiStandin mastodon{on(QStringLiteral("mastodon"))};
    ApiStandin misskey{on(QStringLiteral("misskey"))};
    ApiStandin bluesky{on(QStringLiteral("bluesky"))};
    int timeoutMs = TwitterConfig::DefaultTimeoutMs;
    bool accessLog = false;
    QStringList opened, asked;
    QString shownCode;
    // By default a page counts as opened but nobody acts on it, and a question is cancelled, so a
    // test that wants a browser authorization to succeed says so.
    std::function<bool(const QString &)> browser = [](const QString &) { return true; };
    std::function<std::optional<QString>()> answer = [] { return std::nullopt; };
};

// ---- Connecting -----------------------------------------------------------------

struct Flow {
    const char *name;
    QString service;
    std::function<void()> connect;
    const char *account;
    // 1 where the user allows access in the browser, 0 where a token or password is enough.
    int pagesOpened;
    ApiStandin *standin;
    // The secret the connection brought, as the page keeps it.
    std::function<QString(const DestinationSettings &)> secret;
};

TEST_F(DestinationsPageTest, EachAuthorizationConnectsPostsATestAndIsUndone) {
    const QList<Flow> flows = {
        {"Mastodon: code from the authorize page", QStringLiteral("Mastodon"),
         [this] { connectMastodon(); }, MastodonAccount, 1, &mastodon,
         [](const DestinationSettings &s) { return s.mastodon.accessToken; }},
        {"Misskey: MiAuth", QStringLiteral("Misskey"),
         [this] {
             approveMisskey();
             type(QStringLiteral("MisskeyHost"), misskey.host());
             clickOn(QStringLiteral("Misskey"), "ConnectButton");
         },
         MisskeyAccount, 1, &misskey,
         [](const DestinationSettings &s) { return s.misskey.accessToken; }},
        {"Misskey: pasted token", QStringLiteral("Misskey"), [this] { connectMisskeyWithToken(); },
         MisskeyAccount, 0, &misskey,
         [](const DestinationSettings &s) { return s.misskey.accessToken; }},
        {"Bluesky: handle and app password", QStringLiteral("Bluesky"),
         [this] { connectBluesky(); }, BlueskyAccount, 0, &bluesky,
         [](const DestinationSettings &s) { return s.bluesky.accessJwt; }},
    };
    for (const Flow &flow : flows) {
        SCOPED_TRACE(flow.name);
        QFile::remove(appDir.file(QStringLiteral("Zentrel.ini")));
        opened.clear();
        create();
        const QString account = QString::fromUtf8(flow.account);
        const int postsBefore = int(postsOn(*flow.standin).made.size());

        flow.connect();
        EXPECT_EQ(opened.size(), flow.pagesOpened);
        EXPECT_EQ(stateOf(flow.service),
                  QStringLiteral("連携済み: ") + account + QStringLiteral(" (オフ)"));
        EXPECT_TRUE(panelLines().last().endsWith(QStringLiteral(": Info: ") + flow.service +
                                                 QStringLiteral(".Connect: OK ") + account))
            << panelLines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(message().contains(account)) << message().toStdString();
        EXPECT_TRUE(appDir.errorLogLines().isEmpty())
            << appDir.errorLogLines().join(QLatin1Char('\n')).toStdString();

        // In the file at once, the secret enciphered.
        const QString secret = flow.secret(onDisk());
        // contains() is true for an empty string, so the next two checks would say nothing about
        // an empty secret.
        ASSERT_FALSE(secret.isEmpty());
        EXPECT_FALSE(settingsText().contains(secret));
        // Relies on EncryptText() giving the same result for the same text each time.
        EXPECT_TRUE(settingsText().contains(EncryptText(secret)));

        // A test post needs the on box; it goes to this destination only.
        EXPECT_FALSE(enabledOn(flow.service, "TestPostButton"));
        clickOn(flow.service, "OnBox");
        EXPECT_EQ(stateOf(flow.service), QStringLiteral("連携済み: ") + account);
        // The box goes into the file with the click, without waiting for destroy(), and Enabled is
        // the first key of the section.
        EXPECT_TRUE(settingsText().contains(QStringLiteral("[") + flow.service +
                                            QStringLiteral("]\nEnabled=1\n")));
        ASSERT_TRUE(enabledOn(flow.service, "TestPostButton"));
        clickOn(flow.service, "TestPostButton");
        ASSERT_TRUE(waitUntil([&] { return lastPostOf(flow.service) != QStringLiteral("-"); }));
        EXPECT_EQ(lastPostOf(flow.service), QStringLiteral("22:55:00 OK"));
        EXPECT_EQ(postsOn(*flow.standin).made.mid(postsBefore), QStringList{TestPostText});
        EXPECT_EQ(resultLines(flow.service),
                  QStringList{QStringLiteral("2014/04/13 22:55:00 - ") + flow.service +
                              QStringLiteral(": 手動投稿: 投稿しました")});

        // 解除 forgets the tokens, in the file too; the host stays.
        clickOn(flow.service, "DisconnectButton");
        EXPECT_EQ(stateOf(flow.service), QStringLiteral("未連携"));
        EXPECT_FALSE(enabledOn(flow.service, "TestPostButton"));
        EXPECT_TRUE(flow.secret(onDisk()).isEmpty());
        // The old enciphered text must be gone from the whole file, not just from the key it was
        // read from.
        EXPECT_FALSE(settingsText().contains(EncryptText(secret)));
        EXPECT_FALSE(find<QLineEdit>((flow.service + QStringLiteral("Host")).toLatin1().constData())
                         ->text()
                         .isEmpty());
        destroy();
    }
}

struct Failure {
    const char *name;
    QString service;
    std::function<void()> attempt;
    // An empty string is contained in any text, so that case checks for one error line without
    // looking at its wording.
    const char *why; // a part of the error
};

// Each attempt starts from the same file with known hosts and no account. It has to leave that
// file untouched, add one line to the error log and put the reason on the page.
TEST_F(DestinationsPageTest, AFailedAuthorizationShowsAnErrorLogsOneLineAndChangesNothing) {
    const QList<Failure> failures = {
        {"Mastodon: nothing listens on the host", QStringLiteral("Mastodon"),
         [this] {
             approveMastodon();
             type(QStringLiteral("MastodonHost"), QStringLiteral("127.0.0.1:1"));
             clickOn(QStringLiteral("Mastodon"), "ConnectButton");
         },
         "refused"},
        {"Mastodon: the question cancelled", QStringLiteral("Mastodon"),
         [this] {
             approveMastodon();
             // Set after approveMastodon(), which would otherwise put its own answer in place.
             answer = [] { return std::nullopt; };
             type(QStringLiteral("MastodonHost"), mastodon.host());
             clickOn(QStringLiteral("Mastodon"), "ConnectButton");
         },
         "連携を中止しました"},
        {"Mastodon: a wrong code", QStringLiteral("Mastodon"),
         [this] {
             approveMastodon();
             // The page is opened as usual, but the code typed in is not the one it showed, so the
             // exchange for a token fails.
             answer = [] { return std::optional<QString>(QStringLiteral("not-the-code")); };
             type(QStringLiteral("MastodonHost"), mastodon.host());
             clickOn(QStringLiteral("Mastodon"), "ConnectButton");
         },
         "invalid_grant"},
        {"Misskey: not allowed in the browser", QStringLiteral("Misskey"),
         [this] {
             answer = [] { return std::optional<QString>(QString()); };
             type(QStringLiteral("MisskeyHost"), misskey.host());
             clickOn(QStringLiteral("Misskey"), "ConnectButton");
         },
         ""},
        {"Misskey: a refused token", QStringLiteral("Misskey"),
         [this] {
             type(QStringLiteral("MisskeyHost"), misskey.host());
             type(QStringLiteral("MisskeyAccessToken"), QStringLiteral("not-a-token"));
             clickOn(QStringLiteral("Misskey"), "ConnectButton");
         },
         "401"},
        {"Bluesky: a refused password", QStringLiteral("Bluesky"),
         [this] {
             type(QStringLiteral("BlueskyHost"), bluesky.host());
             type(QStringLiteral("BlueskyHandle"), BlueskyHandle);
             type(QStringLiteral("BlueskyAppPassword"), QStringLiteral("wrong-pass-word-here"));
             clickOn(QStringLiteral("Bluesky"), "ConnectButton");
         },
         "401"},
        // What a hostile server gives that would break the settings file.
        {"Mastodon: a client_id ending in a line break and a section", QStringLiteral("Mastodon"),
         [this] {
             // Queued before the attempt, so that it meets the answers given during it. A line
             // break inside a value would end its line in the settings file, and the rest could
             // pass for a section of its own; the client_id is refused instead.
             mastodon.queueFaults({QStringLiteral("hostile:value-newline")});
             connectMastodon();
         },
         "client_id in the server's answer cannot be kept"},
        {"Misskey: a user name with a line break", QStringLiteral("Misskey"),
         [this] {
             misskey.queueFaults({QStringLiteral("hostile:value-newline")});
             connectMisskeyWithToken();
         },
         "username in the server's answer cannot be kept"},
        {"Bluesky: a DID with a line break and a [Posting] section", QStringLiteral("Bluesky"),
         [this] {
             bluesky.queueFaults({QStringLiteral("hostile:value-newline")});
             connectBluesky();
         },
         "did in the server's answer cannot be kept"},
        {"Bluesky: an access token of 800 kB", QStringLiteral("Bluesky"),
         [this] {
             bluesky.queueFaults({QStringLiteral("hostile:token-huge")});
             connectBluesky();
         },
         "accessJwt in the server's answer cannot be kept"},
        {"Bluesky: a wrong host", QStringLiteral("Bluesky"),
         [this] {
             type(QStringLiteral("BlueskyHost"), QStringLiteral("127.0.0.1:1"));
             type(QStringLiteral("BlueskyHandle"), BlueskyHandle);
             type(QStringLiteral("BlueskyAppPassword"), BlueskyPassword);
             clickOn(QStringLiteral("Bluesky"), "ConnectButton");
         },
         "refused"},
    };
    // A file from an earlier session: the other accounts connected.
    create();
    connectAll();
    // Disconnecting leaves the hosts in the file, so the comparisons below have real content to
    // protect.
    clickOn(QStringLiteral("Mastodon"), "DisconnectButton");
    clickOn(QStringLiteral("Misskey"), "DisconnectButton");
    clickOn(QStringLiteral("Bluesky"), "DisconnectButton");
    destroy();
    for (const Failure &failure : failures) {
        SCOPED_TRACE(failure.name);
        // The error log stays in place from round to round, so the new lines are those past this
        // count.
        const qsizetype errorsBefore = appDir.errorLogLines().size();
        create();
        // Undoes what the last attempt set. This works after create() because both are looked up
        // when called.
        browser = [](const QString &) { return true; };
        answer = [] { return std::nullopt; };
        const QString fileBefore = settingsText();
        const DestinationSettings before = onDisk();

        failure.attempt();
        EXPECT_EQ(stateOf(failure.service), QStringLiteral("未連携"));
        EXPECT_EQ(onDisk(), before);
        // onDisk() covers the destinations; the raw text also shows a line that got in anywhere
        // else, such as a forged section.
        EXPECT_EQ(settingsText(), fileBefore);
        const QStringList errors = appDir.errorLogLines().mid(errorsBefore);
        // Has to stop here on a wrong count, because errors[0] is used next.
        ASSERT_EQ(errors.size(), 1) << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(
            errors[0].contains(QStringLiteral("-") + failure.service + QStringLiteral(".Connect:")))
            << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains(QString::fromUtf8(failure.why))) << errors[0].toStdString();
        EXPECT_TRUE(message().contains(failure.service)) << message().toStdString();
        EXPECT_TRUE(message().contains(QString::fromUtf8(failure.why))) << message().toStdString();
        EXPECT_FALSE(enabledOn(failure.service, "TestPostButton"));
        destroy();
    }
}

// An account already connected stays connected when a new 連携 fails.
TEST_F(DestinationsPageTest, AFailedReconnectKeepsTheAccountConnected) {
    create();
    connectMastodon();
    const DestinationSettings connected = onDisk();
    ASSERT_TRUE(appDir.errorLogLines().isEmpty());
    answer = [] { return std::nullopt; };
    clickOn(QStringLiteral("Mastodon"), "ConnectButton");
    EXPECT_EQ(appDir.errorLogLines().size(), 1);
    EXPECT_EQ(stateOf(QStringLiteral("Mastodon")), QStringLiteral("連携済み: ") +
                                                       QString::fromUtf8(MastodonAccount) +
                                                       QStringLiteral(" (オフ)"));
    EXPECT_EQ(onDisk(), connected);
    // restart() writes the file again from the core, so a change made in memory alone would show
    // now.
    restart();
    EXPECT_EQ(onDisk(), connected);
    EXPECT_EQ(stateOf(QStringLiteral("Mastodon")), QStringLiteral("連携済み: ") +
                                                       QString::fromUtf8(MastodonAccount) +
                                                       QStringLiteral(" (オフ)"));
}

// ---- Posting ----------------------------------------------------------------------

TEST_F(DestinationsPageTest, ATestPostGoesToItsDestinationOnlyAndItsRowShowsTheResult) {
    create();
    connectAll();
    // Misskey goes first and is refused, which must not keep the two after it from posting.
    struct Case {
        QString service;
        ApiStandin *standin;
        QStringList faults;
        const char *lastPost; // its beginning
        int errorLines;
    } cases[] = {
        {QStringLiteral("Misskey"),
         &misskey,
         {QStringLiteral("status:403")},
         "22:55:00 失敗: 403",
         1},
        {QStringLiteral("Bluesky"), &bluesky, {}, "22:55:00 OK", 0},
        {QStringLiteral("Mastodon"), &mastodon, {}, "22:55:00 OK", 0},
    };
    int posted = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.service.toStdString());
        const qsizetype errorsBefore = appDir.errorLogLines().size();
        c.standin->queueFaults(c.faults);
        clickOn(c.service, "TestPostButton");
        ++posted;
        ASSERT_TRUE(waitUntil([&] { return lastPostOf(c.service) != QStringLiteral("-"); }));
        ASSERT_TRUE(waitForPosts());
        EXPECT_TRUE(lastPostOf(c.service).startsWith(QString::fromUtf8(c.lastPost)))
            << lastPostOf(c.service).toStdString();
        // A request the stand-in refused unread has no text in its record.
        EXPECT_EQ(postsOn(*c.standin).asked.size(), 1);
        EXPECT_EQ(postsOn(*c.standin).made,
                  c.faults.isEmpty() ? QStringList{TestPostText} : QStringList());
        int total = 0;
        for (const Case &any : cases)
            total += int(postsOn(*any.standin).asked.size());
        EXPECT_EQ(total, posted);
        const QStringList errors = appDir.errorLogLines().mid(errorsBefore);
        ASSERT_EQ(errors.size(), c.errorLines) << errors.join(QLatin1Char('\n')).toStdString();
        for (const QString &error : errors)
            EXPECT_TRUE(error.contains(QStringLiteral("-") + c.service)) << error.toStdString();
    }
    // Twitter is not connected: its row says so and it took nothing.
    EXPECT_EQ(stateOf(QStringLiteral("Twitter")), QStringLiteral("未連携"));
    EXPECT_EQ(lastPostOf(QStringLiteral("Twitter")), QStringLiteral("-"));
}

// What a server says, however long or full of line breaks, escapes and
// direction overrides, is one short clean line in the row, its tooltip, the
// panel and the error log.
TEST_F(DestinationsPageTest, AServersWordsAreOneShortCleanLineWhereverTheyAreShown) {
    create();
    connectAll();
    const struct {
        QString service;
        ApiStandin *standin;
        const char *post; // the end of the path that posts
    } services[] = {{QStringLiteral("Mastodon"), &mastodon, "/statuses"},
                    {QStringLiteral("Misskey"), &misskey, "/notes/create"},
                    {QStringLiteral("Bluesky"), &bluesky, "/com.atproto.repo.createRecord"}};
    constexpr qsizetype MaxLine = 400;
    for (const auto &s : services) {
        for (const char *fault : {"hostile:huge-message", "hostile:control-message"}) {
            SCOPED_TRACE(s.service.toStdString() + " " + fault);
            const qsizetype errorsBefore = appDir.errorLogLines().size();
            const qsizetype panelBefore = panelLines().size();
            // Queues for example hostile:huge-message@/statuses: the part after the @ ties the
            // fault to the posting request, so that another request to the same server does not
            // use it up.
            s.standin->queueFaults(
                {QString::fromLatin1(fault) + QLatin1Char('@') + QString::fromLatin1(s.post)});
            clickOn(s.service, "TestPostButton");
            // In the second round the row already holds a failure with the same time, so it is no
            // sign of a new result; a new line in the log is.
            ASSERT_TRUE(
                waitUntil([&] { return appDir.errorLogLines().size() > errorsBefore; }, 30000));
            ASSERT_TRUE(waitForPosts());
            const QTreeWidgetItem *row = rowOf(s.service);
            ASSERT_TRUE(row);
            QStringList shown{row->text(2), row->toolTip(2)};
            shown << panelLines().mid(panelBefore) << appDir.errorLogLines().mid(errorsBefore);
            // Line breaks that got through would make more than one line of it.
            EXPECT_EQ(appDir.errorLogLines().size(), errorsBefore + 1);
            EXPECT_TRUE(row->text(2).startsWith(QStringLiteral("22:55:00 失敗: ")))
                << row->text(2).toStdString();
            for (const QString &line : shown) {
                EXPECT_TRUE(IsOneCleanLine(line)) << line.toStdString();
                EXPECT_LE(line.size(), MaxLine) << line.left(80).toStdString();
            }
        }
    }
}

// ZentrelAccess.log is written only when switched on, for every destination
// alike; each entry names the destination and the host.
TEST_F(DestinationsPageTest, TheAccessLogIsWrittenOnlyWhenSwitchedOn) {
    const QString logFile = appDir.file(QStringLiteral("ZentrelAccess.log"));
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        // create() hands this to the core, so it has to be set before.
        accessLog = on;
        create();
        // In the second round the accounts and their boxes come back from the settings file;
        // another click on OnBox would switch them off.
        if (!on)
            connectAll();
        for (const char *service : {"Mastodon", "Misskey", "Bluesky"}) {
            const QString name = QString::fromLatin1(service);
            // Under the fixed clock two good posts read alike, so this wait works because each
            // session posts once per destination.
            const QString before = lastPostOf(name);
            clickOn(name, "TestPostButton");
            ASSERT_TRUE(waitUntil([&] { return lastPostOf(name) != before; }));
            ASSERT_TRUE(waitForPosts());
        }
        ASSERT_TRUE(waitUntil([&] { return postsOn(bluesky).made.size() == (on ? 2 : 1); }));
        EXPECT_EQ(QFile::exists(logFile), on);
        destroy();
    }
    const QString log = QString::fromUtf8(appDir.read(QStringLiteral("ZentrelAccess.log")));
    for (const auto &[name, standin] :
         {std::pair{"Mastodon", &mastodon}, std::pair{"Misskey", &misskey},
          std::pair{"Bluesky", &bluesky}})
        EXPECT_TRUE(log.contains(QStringLiteral(" %1 %2\r\nSent\r\n").arg(name, standin->host())))
            << name;
    const DestinationSettings connected = onDisk();
    // An empty secret would be found in the log and fail the test, so a missing token cannot go
    // unnoticed.
    for (const QString &secret : {connected.mastodon.accessToken, connected.misskey.accessToken,
                                  connected.bluesky.accessJwt})
        EXPECT_FALSE(log.contains(secret));
}

// The state read back at the next start: accounts, on boxes, nothing in clear.
TEST_F(DestinationsPageTest, ConnectedAccountsAreThereAfterARestart) {
    create();
    connectAll();
    const DestinationSettings connected = onDisk();
    EXPECT_TRUE(connected.mastodon.enabled && connected.misskey.enabled &&
                connected.bluesky.enabled);
    for (const QString &secret : {connected.mastodon.accessToken, connected.mastodon.clientSecret,
                                  connected.misskey.accessToken, connected.bluesky.appPassword,
                                  connected.bluesky.accessJwt, connected.bluesky.refreshJwt}) {
        ASSERT_FALSE(secret.isEmpty());
        EXPECT_FALSE(settingsText().contains(secret));
    }
    restart();
    EXPECT_EQ(onDisk(), connected);
    EXPECT_EQ(stateOf(QStringLiteral("Mastodon")),
              QStringLiteral("連携済み: ") + QString::fromUtf8(MastodonAccount));
    EXPECT_EQ(stateOf(QStringLiteral("Misskey")),
              QStringLiteral("連携済み: ") + QString::fromUtf8(MisskeyAccount));
    EXPECT_EQ(stateOf(QStringLiteral("Bluesky")),
              QStringLiteral("連携済み: ") + QString::fromUtf8(BlueskyAccount));
    EXPECT_TRUE(checked("MastodonOnBox"));
    // The secrets stay in the settings and are not put back into the fields.
    EXPECT_TRUE(text("BlueskyAppPassword").isEmpty());
    EXPECT_TRUE(text("MisskeyAccessToken").isEmpty());
}

// ---- Changes while a post waits, and a host that cannot be used ----------------------

class SlowMastodonTest : public DestinationsPageTest {
protected:
    // The constructor runs before create(), which reads the limit; 3 s is well under the 30 s a
    // stall lasts.
    SlowMastodonTest() { timeoutMs = 3000; }
    // Leaves out requests that were not answered with 200, so the stalled one does not appear and
    // each finished post gives one entry.
    QStringList visibilitiesPosted() const {
        QStringList shown;
        for (const QJsonObject &r : mastodon.requests()) {
            if (path(r) == QStringLiteral("/api/v1/statuses") &&
                r[QStringLiteral("answer")].toInt() == 200)
                shown << r[QStringLiteral("visibility")].toString();
        }
        return shown;
    }
};

// 公開範囲 changed and 投稿する unticked and ticked again while a test post
// waits for a stalled instance used to destroy the client inside that wait
// (a crash). The changes now take effect with the next post.
TEST_F(SlowMastodonTest, SettingsChangedWhileATestPostWaitsTakeEffectAfterIt) {
    create();
    connectMastodon();
    // Each new setting's client asks the instance's limits first; a client
    // replaced before its question went out never asks, so the box is ticked
    // only once the first has asked.
    ASSERT_TRUE(waitUntil([&] { return instanceQuestions() == 1; }));
    clickOn(QStringLiteral("Mastodon"), "OnBox");
    ASSERT_TRUE(waitUntil([&] { return instanceQuestions() == 2; }));
    // Queued when both questions are over, as the stall would otherwise catch one of them and not
    // the post.
    mastodon.queueFaults({QStringLiteral("stall")});
    clickOn(QStringLiteral("Mastodon"), "TestPostButton");
    // The record with this fault shows that the request has arrived, so the post is now waiting
    // for its answer.
    ASSERT_TRUE(waitUntil([&] {
        for (const QJsonObject &r : mastodon.requests())
            if (r[QStringLiteral("fault")].toString() == QStringLiteral("stall"))
                return true;
        return false;
    }));

    auto *visibility = find<QComboBox>("MastodonVisibility");
    ASSERT_TRUE(visibility);
    visibility->setCurrentText(QStringLiteral("unlisted"));
    // Two clicks: off and on again, so the box ends as it was while the settings changed under the
    // waiting post.
    clickOn(QStringLiteral("Mastodon"), "OnBox");
    clickOn(QStringLiteral("Mastodon"), "OnBox");
    // 4 * 3000 + 10000 gives 22 s, room for several calls that each run out of time after 3 s.
    ASSERT_TRUE(waitForPosts(4 * timeoutMs + 10000));
    EXPECT_TRUE(lastPostOf(QStringLiteral("Mastodon")).endsWith(QStringLiteral(" OK")))
        << lastPostOf(QStringLiteral("Mastodon")).toStdString();
    clickOn(QStringLiteral("Mastodon"), "TestPostButton");
    ASSERT_TRUE(waitForPosts());

    // The waiting post keeps the visibility it started with; the next one has the new value.
    EXPECT_EQ(visibilitiesPosted(), (QStringList{"public", "unlisted"}));
    EXPECT_TRUE(appDir.errorLogLines().isEmpty())
        << appDir.errorLogLines().join('\n').toStdString();
}

// A host setting that cannot be used (edited by hand) posts nothing, but
// not in silence: the row says why, and each post gives one error line.
TEST_F(DestinationsPageTest, AnUnusableHostIsShownInTheRowAndEachPostSaysWhyItFailed) {
    create();
    connectMastodon();
    clickOn(QStringLiteral("Mastodon"), "OnBox");
    // The file is edited with no core alive, since a later save would write over the change.
    destroy();
    QString settings = settingsText();
    // If the line were not there, replace() would change nothing and the test would run on a good
    // host.
    ASSERT_TRUE(settings.contains(QStringLiteral("Host=") + mastodon.host()));
    settings.replace(QStringLiteral("Host=") + mastodon.host(),
                     QStringLiteral("Host=https://") + mastodon.host());
    writeSettings(settings.toUtf8());
    create();

    EXPECT_EQ(stateOf(QStringLiteral("Mastodon")),
              QStringLiteral("連携済み: ") + QString::fromUtf8(MastodonAccount) +
                  QStringLiteral(" (サーバの指定が不正なため投稿できません)"));
    const qsizetype requestsBefore = mastodon.requests().size();
    for (int post = 1; post <= 2; ++post) {
        clickOn(QStringLiteral("Mastodon"), "TestPostButton");
        // The log was empty, so after the first post it has 1 line and after the second 2.
        ASSERT_TRUE(waitUntil([&] { return appDir.errorLogLines().size() == post; }));
        ASSERT_TRUE(waitForPosts());
    }
    const QStringList errors = appDir.errorLogLines();
    ASSERT_EQ(errors.size(), 2);
    for (const QString &error : errors)
        EXPECT_TRUE(error.endsWith(QStringLiteral("-Mastodon.PostStatus:") + LogMessage::BadHost))
            << error.toStdString();
    EXPECT_TRUE(lastPostOf(QStringLiteral("Mastodon"))
                    .endsWith(QStringLiteral(" 失敗: ") + LogMessage::BadHost));
    EXPECT_EQ(mastodon.requests().size(), requestsBefore);
}

// ---- One destination stalled ----------------------------------------------------------

class StalledDestinationTest : public DestinationsPageTest {
protected:
    StalledDestinationTest() { timeoutMs = 3000; }

    CoreEnvironment coreEnvironment() override {
        CoreEnvironment env = DestinationsPageTest::coreEnvironment();
        env.twitter.apiHost = twitter.host();
        env.twitter.apiHostV2 = twitter.host();
        env.twitter.webHost = twitter.host();
        env.consumerKey = ApiStandin::ConsumerKey;
        env.consumerSecretEnciphered = EncryptText(ApiStandin::ConsumerSecret);
        return env;
    }

    // Twitter's token pair stored, and the picture the sample record names.
    void createWithTwitter() {
        // Api=1.1 makes the posts go to the paths that madeTweet() looks for.
        writeSettings(ApiStandin::authorizedMainFormSection().toUtf8() + "[Twitter]\nApi=1.1\n");
        QDir(appDir.path()).mkdir(QStringLiteral("UpImages"));
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        ASSERT_TRUE(picture.save(appDir.file(QStringLiteral("UpImages/Img0001.png"))));
        create();
    }

    static bool madeTweet(const ApiStandin &standin) {
        for (const QJsonObject &r : standin.requests()) {
            if (path(r).startsWith(QStringLiteral("/1.1/statuses/update")) &&
                r[QStringLiteral("answer")].toInt() == 200)
                return true;
        }
        return false;
    }
    bool stalled(const ApiStandin &standin) const {
        for (const QJsonObject &r : standin.requests()) {
            if (r[QStringLiteral("fault")].toString() == QStringLiteral("stall"))
                return true;
        }
        return false;
    }

    ApiStandin twitter{on(QStringLiteral("twitter"))};
};

// One record goes to four destinations, of which Mastodon does not answer at first. The other
// three have to be finished while it waits, and its own post has to end afterwards and leave its
// line like theirs.
TEST_F(StalledDestinationTest, AStalledMastodonHoldsBackNoOtherDestination) {
    createWithTwitter();
    // Connecting and switching on each make a client for Mastodon, hence the two questions awaited
    // below.
    connectAll();
    ASSERT_EQ(stateOf(QStringLiteral("Twitter")), QStringLiteral("連携済み"));
    // The stall is for the status: the instance's limits were asked beside it.
    ASSERT_TRUE(waitUntil([&] { return instanceQuestions() == 2; }));
    mastodon.queueFaults({QStringLiteral("stall")});
    // Goes through the engine as a report does, and not through a test button, so all four
    // destinations get it.
    core->enqueueRecord(EEWSampleRecord());

    // If these three waited their turn behind Mastodon, its status would be made by then and the
    // checks below would fail.
    ASSERT_TRUE(waitUntil([&] {
        return postsOn(misskey).made.size() == 1 && postsOn(bluesky).made.size() == 1 &&
               madeTweet(twitter);
    }));
    // Mastodon's status still waits for its answer meanwhile.
    ASSERT_TRUE(waitUntil([&] { return stalled(mastodon); }));
    EXPECT_TRUE(postsOn(mastodon).made.isEmpty());
    EXPECT_TRUE(resultLines(QStringLiteral("Mastodon")).isEmpty());
    EXPECT_EQ(lastPostOf(QStringLiteral("Mastodon")), QStringLiteral("-"));

    // Once the call has run out of time, Mastodon's post ends as well, and
    // every destination has one line for the report.
    ASSERT_TRUE(waitForPosts(4 * timeoutMs + 10000));
    for (const char *destination : {"Twitter", "Mastodon", "Misskey", "Bluesky"}) {
        SCOPED_TRACE(destination);
        const QStringList lines = resultLines(QString::fromLatin1(destination));
        // Requests made again after a timeout must not add lines of their own.
        ASSERT_EQ(lines.size(), 1) << panelLines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("2014/04/13 22:55:00 - ") +
                                        QString::fromLatin1(destination) +
                                        QStringLiteral(": EEW ")))
            << lines[0].toStdString();
    }
    EXPECT_TRUE(
        resultLines(QStringLiteral("Misskey"))[0].endsWith(QStringLiteral(": 投稿しました")));
    EXPECT_TRUE(
        resultLines(QStringLiteral("Bluesky"))[0].endsWith(QStringLiteral(": 投稿しました")));
    // The status that stalled is made once in the end, and not twice.
    EXPECT_EQ(postsOn(mastodon).made.size(), 1);
    // X's answer told what is left of the day; the row shows it.
    EXPECT_TRUE(stateOf(QStringLiteral("Twitter"))
                    .startsWith(QStringLiteral("連携済み 残り 2399/2400 (リセット ")))
        << stateOf(QStringLiteral("Twitter")).toStdString();
}

} // namespace
