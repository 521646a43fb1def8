#include "platform/messagesender.h"
#include "platform/messageserver.h"
#include "platform/runtimedir.h"
#include "support/otheruser.h"
#include "support/tempappdir.h"
#include "support/unixsocket.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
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

// True once the other end has closed the connection.
bool closedByServer(int fd) {
    char byte;
    return recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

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

// Connections held open by a local program of ours: beyond the cap each is
// closed at once, so they cannot use up the descriptors; the cap is logged
// once, and the connections that were taken still serve.
TEST_F(MessageChannel, ClosesConnectionsBeyondTheCapAndLogsThatOnce) {
    MessageServer server;
    record(server, received);
    listen(server);
    std::vector<int> held;
    for (int i = 0; i < 3 * MessageServer::MaxConnections; ++i) {
        held.push_back(ConnectedUnixSocket(socketPath));
        QCoreApplication::processEvents(); // the server takes them as they come
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::count_if(held.begin(), held.end(), closedByServer) ==
                   2 * MessageServer::MaxConnections;
        },
        WaitMsecs));
    EXPECT_FALSE(closedByServer(held.front()));
    const QByteArray frame = EncodeFrame({0x43F, 1, 0});
    ASSERT_EQ(write(held.front(), frame.constData(), size_t(frame.size())), frame.size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, WaitMsecs));

    for (int fd : held)
        close(fd);
    QString error;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return SendLinkFrames(socketPath, {{0x440, 0, 0}}, error) && received.size() >= 2;
        },
        WaitMsecs));
    EXPECT_EQ(received.back(), (LinkFrame{0x440, 0, 0}));
    const QStringList errors = appDir.errorLogLines();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].endsWith(
        QStringLiteral("-MessageServer.AcceptPeer:32 connections are open: further ones are "
                       "closed until some end")))
        << errors[0].toStdString();
}

// Vorlane sends each message on a connection of its own; a fast sender may
// have many more than the cap waiting at once, each already closed. They are
// read, not taken for held connections.
TEST_F(MessageChannel, ABurstOfShortConnectionsBeyondTheCapLosesNothing) {
    MessageServer server;
    record(server, received);
    listen(server);
    const int count = 4 * MessageServer::MaxConnections;
    std::thread sender([&] {
        QString error;
        for (int i = 0; i < count; ++i)
            SendLinkFrames(socketPath, {{0x441, quint64(i), 0}}, error);
    });
    QThread::msleep(300); // the sender fills the queue meanwhile
    const bool all = QTest::qWaitFor([&] { return int(received.size()) == count; }, WaitMsecs);
    sender.join();
    ASSERT_TRUE(all) << received.size();
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(received[size_t(i)].wParam, quint64(i));
    EXPECT_TRUE(appDir.errorLogLines().isEmpty());
}

// With every descriptor of the process in use, a connection cannot be
// taken. The server closes it instead, logs that once and keeps listening;
// it used to stop, remove its socket and go on deaf without a word.
TEST_F(MessageChannel, RunningOutOfDescriptorsNeitherStopsTheServerNorEndsTheProgram) {
    MessageServer server;
    record(server, received);
    listen(server);
    const int first = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int second = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> fillers;
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        fillers.push_back(fd);

    for (int fd : {first, second})
        ASSERT_TRUE(ConnectUnixSocket(fd, socketPath));
    const bool bothShed =
        QTest::qWaitFor([&] { return closedByServer(first) && closedByServer(second); }, WaitMsecs);

    for (int fd : fillers)
        close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);
    close(first);
    close(second);
    EXPECT_TRUE(bothShed);
    EXPECT_TRUE(server.isListening());
    QString error;
    ASSERT_TRUE(SendLinkFrames(socketPath, {{0x440, 0, 0}}, error)) << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, WaitMsecs));
    const QStringList errors = appDir.errorLogLines();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral(
        "-MessageServer.Listen:no file descriptor left for a new connection: it was closed")))
        << errors[0].toStdString();
}

TEST_F(MessageChannel, ListensAgainWhenTheSocketFileIsRemoved) {
    MessageServer server;
    record(server, received);
    listen(server);
    ASSERT_TRUE(QFile::remove(socketPath));
    QString error;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return SendLinkFrames(socketPath, {{0x440, 0, 0}}, error) && !received.empty();
        },
        3 * WaitMsecs));
    EXPECT_EQ(received.front(), (LinkFrame{0x440, 0, 0}));
    const QStringList errors = appDir.errorLogLines();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].endsWith(QStringLiteral("-MessageServer.Listen:stopped listening (") +
                                   socketPath +
                                   QStringLiteral(": the socket file is gone or replaced); "
                                                  "listening again")))
        << errors[0].toStdString();
}

// What may lie where the socket goes: nothing, or a socket of ours (a stale
// one or another instance's). Anything else was put there by someone else.
TEST_F(MessageChannel, ThePlaceOfTheSocketHoldsNothingButASocketOfOurs) {
    struct Case {
        const char *what;
        std::function<void()> plant;
        bool give;
        QString found; // empty: the place is fine
    };
    const QByteArray native = QFile::encodeName(socketPath);
    auto bindSocket = [&] { LeaveStaleSocket(socketPath); };
    const Case cases[] = {
        {"nothing", [] {}, false, {}},
        {"a socket of ours", bindSocket, false, {}},
        {"a FIFO", [&] { mkfifo(native.constData(), 0600); }, false,
         QStringLiteral("is a FIFO of user id %1").arg(geteuid())},
        {"a link", [&] { symlink("/tmp", native.constData()); }, false,
         QStringLiteral("is a symbolic link of user id %1").arg(geteuid())},
        {"another user's socket", bindSocket, true, QStringLiteral("is a socket of user id 65534")},
    };
    for (const Case &c : cases) {
        if (c.give && !OtherUser::Available())
            continue; // needs root: see RefusesARealSenderOfAnotherUser
        c.plant();
        if (c.give)
            OtherUser::Give(socketPath);
        QString error;
        EXPECT_EQ(MessageServer::checkPlace(socketPath, error), c.found.isEmpty()) << c.what;
        if (!c.found.isEmpty()) {
            EXPECT_EQ(error, socketPath + QStringLiteral(": ") + c.found +
                                 QStringLiteral(", not a socket of ours"))
                << c.what;
        }
        MessageServer server;
        EXPECT_EQ(server.listen(socketPath, error), c.found.isEmpty()) << c.what;
        server.close();
        unlink(native.constData());
    }
}

} // namespace
