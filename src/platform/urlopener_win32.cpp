// Builds only with Qt for Windows.
#include "platform/urlopener.h"

#include "platform/win32/webopener.h"

#include <QUrl>

// The shell opens whatever an address is associated with, so only http and
// https go there, fully percent-encoded: no blank or quote reaches the
// browser's command line.
bool OpenUrl(const QString &url) {
    const QUrl parsed(url);
    if (!parsed.isValid() ||
        (parsed.scheme() != QLatin1String("https") && parsed.scheme() != QLatin1String("http")))
        return false;
    return OpenWin32WebAddress(parsed.toString(QUrl::FullyEncoded).toStdWString());
}
