/*
 * Starts xdg-open detached for valid http and https addresses; true means it started, not that a
 * page opened.
 */
#include "platform/urlopener.h"

#include <QProcess>
#include <QUrl>

bool OpenUrl(const QString &url) {
    const QUrl parsed(url);
    if (!parsed.isValid() ||
        (parsed.scheme() != QLatin1String("https") && parsed.scheme() != QLatin1String("http")))
        return false;
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url});
}
