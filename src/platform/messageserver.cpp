#include "platform/messageserver.h"

QString MessageServer::socketName() {
    return QStringLiteral("TMainForm.ZentrelForVorlane");
}

// A handler may run a nested event loop (a network call, a message box) in
// which more frames arrive; the outer pass delivers them, so order holds.
void MessageServer::deliver() {
    if (m_delivering)
        return;
    m_delivering = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_delivering};
    while (!m_pending.empty()) {
        const LinkFrame frame = m_pending.front();
        m_pending.pop_front();
        emit messageReceived(frame);
    }
}
