/*
 * Checks that OpenUrl hands a web address to xdg-open unchanged and starts nothing for other
 * strings. The fixture puts its own script ahead in PATH before each test, the script leaves its
 * arguments in a file beside itself, and argsSeen waits for that file. PATH is put back
 * afterwards.
 */
#include "platform/urlopener.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A stand-in xdg-open first in PATH writes down the arguments it was given.
class UrlOpener : public ::testing::Test {
protected:
    void SetUp() override {
        QFile script(dir.filePath(QStringLiteral("xdg-open")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Writes the argument count and then each argument, all followed by a bar. The file is
        // written under another name and then moved, so argsSeen can't read it half done.
        script.write("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"$0.args.tmp\"\n"
                     "mv \"$0.args.tmp\" \"$0.args\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        savedPath = qgetenv("PATH");
        // The old PATH stays behind the new folder because the script itself needs mv.
        qputenv("PATH", QFile::encodeName(dir.path()) + ":" + savedPath);
    }
    void TearDown() override { qputenv("PATH", savedPath); }

    QByteArray argsSeen() {
        // The script runs as a process of its own and may finish after OpenUrl returns, hence the
        // wait of up to 5 seconds. A timeout gives an empty array.
        QFile args(dir.filePath(QStringLiteral("xdg-open.args")));
        if (!QTest::qWaitFor([&] { return args.exists(); }, 5000) ||
            !args.open(QIODevice::ReadOnly))
            return {};
        return args.readAll();
    }

    QTemporaryDir dir;
    QByteArray savedPath;
};

TEST_F(UrlOpener, HandsTheAddressOverAsOneArgumentWithoutAShell) {
    const QString url = QStringLiteral(
        "https://api.example.test/oauth/authorize?oauth_token=a b;$(touch x)&c=`id`");
    ASSERT_TRUE(OpenUrl(url));
    // The leading 1 is the argument count. A shell would have split the address at the space and
    // the semicolon and run what stands in $( ) and the backquotes.
    EXPECT_EQ(argsSeen(), "1|" + url.toUtf8() + "|");
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x"))));
}

TEST_F(UrlOpener, RefusesWhatIsNoWebAddress) {
    for (const char *url : {"file:///etc/passwd", "--help", "javascript:alert(1)", ""})
        EXPECT_FALSE(OpenUrl(QString::fromLatin1(url))) << url;
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("xdg-open.args"))));
}

} // namespace
