#pragma once

#include <QString>
#include <utility>

// Controls carry their designer names as objectName, so tests and styles find them.
template <class W, class... Args> W *Named(const char *name, Args &&...args) {
    W *widget = new W(std::forward<Args>(args)...);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The place a handler logs its failures under: "TOptionsForm." + handler.
inline QString HandlerPlace(const QString &handler) {
    return QStringLiteral("TOptionsForm.") + handler;
}
inline QString HandlerPlace(const char *handler) {
    return HandlerPlace(QString::fromLatin1(handler));
}
