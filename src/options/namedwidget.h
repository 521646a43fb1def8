#pragma once

#include <QString>
#include <utility>

// Controls carry their designer names as objectName, so tests and styles find them.
template <class W, class... Args> W *Named(const char *name, Args &&...args) {
    W *widget = new W(std::forward<Args>(args)...);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
