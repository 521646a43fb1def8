#include "link/linkmessages.h"

namespace {

struct MessageNames {
    quint64 number;
    const char *name;
    const char *handler;
};

const MessageNames Messages[] = {
    {WM_LINK_SHOW, "WM_LINK_SHOW", "WMLinkShow"},
    {WM_LINK_DATA, "WM_LINK_DATA", "WMLinkData"},
    {WM_LINK_CLOSE, "WM_LINK_CLOSE", "WMLinkClose"},
    {WM_LINK_AREA, "WM_LINK_AREA", "WMLinkArea"},
    {WM_LINK_INIT, "WM_LINK_INIT", "WMLinkInit"},
    {WM_LINK_POPUP, "WM_LINK_POPUP", "WMLinkPopup"},
};

const MessageNames *find(quint64 message) {
    for (const MessageNames &m : Messages)
        if (m.number == message)
            return &m;
    return nullptr;
}

} // namespace

QString LinkMessageName(quint64 message) {
    const MessageNames *m = find(message);
    return m ? QLatin1String(m->name) : QStringLiteral("message 0x%1").arg(message, 0, 16);
}

QString LinkHandlerName(quint64 message) {
    const MessageNames *m = find(message);
    return m ? QLatin1String(m->handler) : QString();
}
