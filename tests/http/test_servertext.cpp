// What a server says, made fit for a log line, the panel, a row or a tooltip;
// and the checks of what a server gives that Zentrel keeps.
#include "http/servertext.h"
#include "http/servervalues.h"
#include "support/cleanline.h"

#include <gtest/gtest.h>

namespace {

// Readable failure messages.
std::string shown(const QString &text) {
    return text.toStdString();
}

TEST(ServerText, KeepsOneLineWithoutControlsOrDirectionOverrides) {
    struct Case {
        QString said, shown;
    };
    const Case cases[] = {
        {QStringLiteral("Rate limit exceeded."), QStringLiteral("Rate limit exceeded.")},
        // A forged log line stays inside the one line.
        {QStringLiteral("refused\r\n2024/01/01 00:00:00-Info: FORGED.PostStatus:OK"),
         QStringLiteral("refused 2024/01/01 00:00:00-Info: FORGED.PostStatus:OK")},
        {QStringLiteral("a\rb\nc\td\x0b"
                        "e\x0c"
                        "f"),
         QStringLiteral("a b c d e f")},
        {QStringLiteral("\x1b[31mred\x1b[0m\a\b\bend"), QStringLiteral("[31mred [0m end")},
        {QStringLiteral("nul") + QChar(0) + QStringLiteral("here"), QStringLiteral("nul here")},
        {QString::fromUtf16(u"C1\u0085\u009bx"), QStringLiteral("C1 x")},
        {QString::fromUtf16(u"line\u2028sep\u2029para"), QStringLiteral("line sep para")},
        {QString::fromUtf16(u"\u202eevil\u202c \u2066iso\u2069 \u202a\u202b\u202d\u2067\u2068ok"),
         QStringLiteral("evil iso ok")},
        {QStringLiteral("  spaced   out  "), QStringLiteral("spaced out")},
        {QStringLiteral("地震です"), QStringLiteral("地震です")},
        {QString(), QString()},
    };
    for (const Case &c : cases) {
        const QString text = ServerText(c.said);
        EXPECT_EQ(text, c.shown) << shown(c.said);
        EXPECT_TRUE(IsOneCleanLine(text)) << shown(text);
    }
}

TEST(ServerText, MasksCredentialsAServerEchoes) {
    const QString jwt =
        QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJkaWQ6cGxjOngifQ.c2lnbmF0dXJl");
    struct Case {
        QString said;
        QString secret;
    };
    const Case cases[] = {
        {QStringLiteral("Unauthorized: Authorization: Bearer TOKEN123"), "TOKEN123"},
        {QStringLiteral(R"(body: {"i":"MISSKEYTOKEN","text":"x"})"), "MISSKEYTOKEN"},
        {QStringLiteral(R"({"identifier":"a.b","password":"abcd-efgh-ijkl-mnop"})"),
         "abcd-efgh-ijkl-mnop"},
        {QStringLiteral(R"(the answer: {"accessJwt":"AJWT","refreshJwt":"RJWT"})"), "AJWT"},
        {QStringLiteral(R"({"refresh_token":"RT0ken"})"), "RT0ken"},
        {QStringLiteral("grant_type=refresh_token&refresh_token=RT0ken&client_id=c"), "RT0ken"},
        {QStringLiteral("the session ") + jwt + QStringLiteral(" has expired"), jwt},
        // Cut inside the secret: what is left of it is masked all the same.
        {QStringLiteral(R"({"password":")") + QString(5000, QLatin1Char('s')), "sssss"},
    };
    for (const Case &c : cases) {
        const QString text = ServerText(c.said);
        EXPECT_FALSE(text.contains(c.secret)) << shown(text);
        EXPECT_TRUE(text.contains(QStringLiteral("****"))) << shown(text);
    }
}

TEST(ServerText, CutsALongTextEarlyToAFewHundredCharacters) {
    struct Case {
        QString said;
        qsizetype length; // of the result, "…" included
        bool cut;
    };
    const QString emoji = QStringLiteral("😀"); // two UTF-16 units
    const Case cases[] = {
        {QString(300, QLatin1Char('x')), 300, false},
        {QString(301, QLatin1Char('x')), 301, true},
        {QStringLiteral("refused ") + QString(4000000, QLatin1Char('x')), 301, true},
        // Blanks and controls first: the window still ends with "…".
        {QString(4000000, QLatin1Char('\n')) + QStringLiteral("hidden"), 1, true},
        // Never half a surrogate pair.
        {QString(299, QLatin1Char('x')) + emoji.repeated(3), 300, true},
    };
    for (const Case &c : cases) {
        const QString text = ServerText(c.said);
        EXPECT_EQ(text.size(), c.length) << shown(text.left(40));
        EXPECT_EQ(text.endsWith(QStringLiteral("…")), c.cut) << shown(text.left(40));
        if (c.cut && text.size() > 1) {
            EXPECT_FALSE(text.at(text.size() - 2).isHighSurrogate());
        }
    }
    EXPECT_EQ(ServerText(QString(5000, QLatin1Char('y')), 40).size(), 41);
}

// A failure whose words were all control characters is still one: it never
// reads as the empty text of a success.
TEST(ServerText, AFailureAlwaysSaysSomething) {
    EXPECT_EQ(FailureText(QStringLiteral("Read timed out.")), QStringLiteral("Read timed out."));
    for (const QString &said : {QString(), QString(QChar(0)), QStringLiteral("\r\n\x1b")}) {
        EXPECT_EQ(FailureText(said), QStringLiteral("(the failure gave no words)"));
    }
}

TEST(ServerValues, RefuseWhatWouldBreakTheSettingsFileOrOverflowIt) {
    using Check = QString (*)(QStringView);
    struct Case {
        const char *what;
        Check check;
        QString value;
        bool kept;
    };
    const Case cases[] = {
        {"token", TokenProblem, QStringLiteral("StandinMastodonAccessToken0123456789"), true},
        {"token", TokenProblem, QStringLiteral("eyJhbGci.eyJzdWIi.c2ln-_~+/="), true},
        {"token", TokenProblem, QString(MaxTokenLength, QLatin1Char('t')), true},
        {"token", TokenProblem, QString(800000, QLatin1Char('t')), false},
        {"token", TokenProblem, QStringLiteral("tok\nen"), false},
        {"token", TokenProblem, QStringLiteral("tok en"), false},
        {"token", TokenProblem, QStringLiteral("tök"), false},
        {"token", TokenProblem, QString(), false},
        {"id", IdProblem, QStringLiteral("Ab3_-x.~+/="), true},
        {"id", IdProblem, QStringLiteral("client\n[Junk]"), false},
        {"id", IdProblem, QStringLiteral("client[Junk]"), false},
        {"id", IdProblem, QString(MaxIdLength + 1, QLatin1Char('c')), false},
        {"name", NameProblem, QStringLiteral("zentrel_standin"), true},
        {"name", NameProblem, QStringLiteral("ゼントレル.bot-1"), true},
        {"name", NameProblem, QStringLiteral("zentrel\n[Junk]"), false},
        {"name", NameProblem, QStringLiteral("zen trel"), false},
        {"name", NameProblem, QString::fromUtf16(u"\u202eevil"), false},
        {"name", NameProblem, QStringLiteral("@zentrel"), false},
        {"name", NameProblem, QString(MaxNameLength + 1, QLatin1Char('n')), false},
    };
    for (const Case &c : cases) {
        const QString problem = c.check(c.value);
        EXPECT_EQ(problem.isEmpty(), c.kept) << c.what << ": " << shown(c.value.left(40));
        EXPECT_TRUE(IsOneCleanLine(problem)) << shown(problem);
        EXPECT_LE(problem.size(), 100) << shown(problem);
    }
}

} // namespace
