#include "platform/messagesender.h"
#include "platform/messageserver.h"
#include "platform/runtimedir.h"
#include "support/tempappdir.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int WaitMsecs = 5000;

class MessageChannel : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(EnsurePrivateDir(dir, error)) << error.toStdString();
    }

    void listen(MessageServer &server) {
        QString error;
        ASSERT_TRUE(server.listen(socketPath, error)) << error.toStdString();
    }

    TempAppDir appDir;
    QTemporaryDir base;
    QString dir = base.path() + QStringLiteral("/run");
    QString socketPath = dir + QLatin1Char('/') + MessageServer::socketName();
    std::vector<LinkFrame> received;
};

// Records what the server delivers into the fixture's list.
void record(MessageServer &server, std::vector<LinkFrame> &into) {
    QObject::connect(&server, &MessageServer::messageReceived,
                     [&into](const LinkFrame &f) { into.push_back(f); });
}

TEST_F(MessageChannel, DeliversFramesInArrivalOrderOnAnOwnerOnlySocket) {
    MessageServer server;
    record(server, received);
    listen(server);

    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(socketPath).constData(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 077, 0u);
    ASSERT_EQ(stat(QFile::encodeName(dir).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const std::vector<LinkFrame> first = {{0x441, 7, 0}, {0x43F, 0, 0}, {0x444, 9, 5}};
    QString error;
    ASSERT_TRUE(SendLinkFrames(socketPath, first, error)) << error.toStdString();
    ASSERT_TRUE(SendLinkFrames(socketPath, {{0x440, 0, 0}}, error));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() >= 4; }, WaitMsecs));
    EXPECT_EQ(received,
              (std::vector<LinkFrame>{{0x441, 7, 0}, {0x43F, 0, 0}, {0x444, 9, 5}, {0x440, 0, 0}}));
}

TEST_F(MessageChannel, DropsPartialFramesWithoutEffect) {
    MessageServer server;
    record(server, received);
    listen(server);
    QString error;
    // A whole frame followed by 10 stray bytes, then a connection that sends only 23.
    ASSERT_TRUE(SendLinkBytes(socketPath, EncodeFrame({0x43F, 1, 1}) + QByteArray(10, 'z'), error));
    ASSERT_TRUE(SendLinkBytes(socketPath, QByteArray(23, '\x3f'), error));
    // The stray bytes must not join the next connection's frame.
    ASSERT_TRUE(SendLinkFrames(socketPath, {{0x443, 2, 2}}, error));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() >= 2; }, WaitMsecs));
    QTest::qWait(100);
    EXPECT_EQ(received, (std::vector<LinkFrame>{{0x43F, 1, 1}, {0x443, 2, 2}}));
    EXPECT_TRUE(appDir.errorLogLines().isEmpty());
}

// A handler may spin a nested event loop (a network call); frames that arrive
// meanwhile wait until the frames before them have been handled.
TEST_F(MessageChannel, KeepsOrderWhenAHandlerRunsANestedEventLoop) {
    MessageServer server;
    listen(server);
    QObject::connect(&server, &MessageServer::messageReceived, [&](const LinkFrame &f) {
        received.push_back(f);
        if (f.message == 1) {
            QString error;
            SendLinkFrames(socketPath, {{3, 0, 0}}, error);
            QTest::qWait(200);
        }
    });
    QString error;
    ASSERT_TRUE(SendLinkFrames(socketPath, {{1, 0, 0}, {2, 0, 0}}, error));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() >= 3; }, WaitMsecs));
    EXPECT_EQ(received, (std::vector<LinkFrame>{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
}

TEST_F(MessageChannel, RefusesAPeerOfAnotherUserId) {
    MessageServer server(geteuid() + 1, nullptr); // as if we were another user
    record(server, received);
    listen(server);
    QString error;
    ASSERT_TRUE(SendLinkFrames(socketPath, {{0x440, 0, 0}}, error));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !appDir.errorLogLines().isEmpty(); }, WaitMsecs));
    QTest::qWait(100);
    EXPECT_TRUE(received.empty());
    const QStringList errors = appDir.errorLogLines();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(
        QStringLiteral("-MessageServer.AcceptPeer:refused a connection from user id %1")
            .arg(geteuid())))
        << errors[0].toStdString();
}

// A real sender running as another user: the folder and socket modes stop it,
// and with them opened up on purpose, the peer check still does.
TEST_F(MessageChannel, RefusesARealSenderOfAnotherUser) {
    if (geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "needs root and setpriv to run a sender as another user";
    MessageServer server;
    record(server, received);
    listen(server);
    const QString sender = QStringLiteral("import socket, struct, sys\n"
                                          "s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\n"
                                          "try:\n"
                                          "    s.connect(sys.argv[1])\n"
                                          "except PermissionError:\n"
                                          "    sys.exit(3)\n"
                                          "s.sendall(struct.pack('<QQq', 0x440, 0, 0))\n"
                                          "s.close()\n");
    auto sendAsNobody = [&] {
        return QProcess::execute(QStringLiteral("setpriv"),
                                 {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups"),
                                  QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"), sender,
                                  socketPath});
    };
    EXPECT_EQ(sendAsNobody(), 3); // permission denied by the 0700 folder

    chmod(QFile::encodeName(base.path()).constData(), 0755);
    chmod(QFile::encodeName(dir).constData(), 0755);
    chmod(QFile::encodeName(socketPath).constData(), 0777);
    EXPECT_EQ(sendAsNobody(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !appDir.errorLogLines().isEmpty(); }, WaitMsecs));
    QTest::qWait(100);
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(appDir.errorLogLines()[0].contains(QStringLiteral("user id 65534")));
}

TEST_F(MessageChannel, ReplacesAStaleSocketButNoLiveServerAndNoOtherFile) {
    // A socket file left by a run that ended without removing it.
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    close(fd);

    MessageServer first;
    record(first, received);
    listen(first);

    MessageServer second;
    QString error;
    EXPECT_FALSE(second.listen(socketPath, error));
    EXPECT_TRUE(SendLinkFrames(socketPath, {{0x43E, 0, 0}}, error)); // the first one still serves
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, WaitMsecs));

    first.close();
    EXPECT_FALSE(QFile::exists(socketPath));
    EXPECT_FALSE(SendLinkFrames(socketPath, {{0x43E, 0, 0}}, error));

    QFile plain(socketPath);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("not a socket");
    plain.close();
    EXPECT_FALSE(second.listen(socketPath, error));
    EXPECT_TRUE(error.contains(QStringLiteral("not a socket")));
    EXPECT_EQ(QFile(socketPath).size(), 12);
}

TEST_F(MessageChannel, DeliversNothingAfterClose) {
    MessageServer server;
    record(server, received);
    listen(server);
    QObject::connect(&server, &MessageServer::messageReceived, [&](const LinkFrame &f) {
        if (f.message == 0x440)
            server.close(); // shutdown begins inside a handler
    });
    QString error;
    ASSERT_TRUE(SendLinkFrames(socketPath, {{0x440, 0, 0}, {0x43F, 0, 0}}, error));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, WaitMsecs));
    QTest::qWait(100);
    EXPECT_EQ(received, (std::vector<LinkFrame>{{0x440, 0, 0}}));
}

} // namespace
