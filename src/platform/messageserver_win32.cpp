// Builds only with Qt for Windows. The window lives on the thread that
// creates the server; Qt's event loop dispatches its messages there.
//
// Windows hands a sent message to the window whenever its thread pumps
// messages, which Qt does while the program still builds its windows; Linux
// reads its socket only once the event loop runs. Until then messages wait
// here, so that none reaches the link before the queue that takes its
// records exists; from then on each is handled before SendMessage returns.
#include "platform/messageserver.h"

#include "common/logfile.h"
#include "platform/win32/linknames.h"
#include "platform/win32/messagewindow.h"

#include <QTimer>

struct MessageServer::Endpoint {
    std::unique_ptr<Win32MessageWindow> window;
    bool loopRunning = false;
};

MessageServer::MessageServer(QObject *parent) : MessageServer(0, parent) {}

MessageServer::MessageServer(unsigned, QObject *parent)
    : QObject(parent), m_endpoint(std::make_unique<Endpoint>()) {}

MessageServer::~MessageServer() {
    close();
}

bool MessageServer::isListening() const {
    return m_endpoint->window != nullptr;
}

bool MessageServer::checkPlace(const QString &, QString &) {
    return true;
}

// The socket path means nothing here: Vorlane finds the window by its class
// name and caption. Instances started with an argument each have their own.
bool MessageServer::listen(const QString &, QString &error) {
    if (m_endpoint->window)
        return true;
    std::string reason;
    m_endpoint->window = Win32MessageWindow::Create(
        LinkWindowClass, LinkWindowCaption,
        [this](unsigned message, std::uint64_t wParam, std::int64_t lParam) {
            m_pending.push_back({message, wParam, lParam});
            if (m_endpoint->loopRunning)
                deliver();
        },
        reason);
    if (!m_endpoint->window) {
        error = QString::fromStdString(reason);
        WriteErrorLogQuietly(QStringLiteral("MessageServer.Listen"), error);
        return false;
    }
    // A zero timer fires once the event loop runs.
    QTimer::singleShot(0, this, [this] {
        m_endpoint->loopRunning = true;
        deliver();
    });
    return true;
}

void MessageServer::close() {
    m_pending.clear();
    m_endpoint->window.reset();
}
