/*
 * Gives window message numbers a readable name by searching a small fixed table.
 */
#include "link/linkmessages.h"

namespace {

struct MessageName {
    quint64 number;
    const char *name;
};

const MessageName Messages[] = {
    {WM_LINK_SHOW, "WM_LINK_SHOW"},   {WM_LINK_DATA, "WM_LINK_DATA"},
    {WM_LINK_CLOSE, "WM_LINK_CLOSE"}, {WM_LINK_AREA, "WM_LINK_AREA"},
    {WM_LINK_INIT, "WM_LINK_INIT"},   {WM_LINK_POPUP, "WM_LINK_POPUP"},
};

const MessageName *find(quint64 message) {
    for (const MessageName &m : Messages)
        if (m.number == message)
            return &m;
    return nullptr;
}

} // namespace

QString LinkMessageName(quint64 message) {
    const MessageName *m = find(message);
    // A number not in the table is written in hexadecimal: 0x442 gives "message 0x442".
    return m ? QLatin1String(m->name) : QStringLiteral("message 0x%1").arg(message, 0, 16);
}
