#include "http/servertext.h"

#include "common/controlchars.h"
#include "http/accesslog.h"

namespace {

const QString Ellipsis = QStringLiteral("…");

// Never ends between the two halves of a surrogate pair.
QString cutAt(const QString &text, qsizetype length) {
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length) + Ellipsis;
}

} // namespace

QString FailureText(QStringView text) {
    const QString shown = ServerText(text);
    return shown.isEmpty() ? QStringLiteral("(the failure gave no words)") : shown;
}

QString ServerText(QStringView text, qsizetype maxLength) {
    // Enough to fill maxLength after runs of blanks and controls collapse;
    // masking sees a secret cut at the end of the window as one running to it.
    const qsizetype window = maxLength * 4 + 64;
    QString cleaned = MaskSecrets(text.left(window).toString());
    for (QChar &c : cleaned) {
        if (IsControlCharacter(c))
            c = QLatin1Char(' ');
    }
    cleaned.removeIf(IsDirectionControl);
    cleaned = cleaned.simplified();
    if (cleaned.size() > maxLength)
        return cutAt(cleaned, maxLength);
    return text.size() > window ? cleaned + Ellipsis : cleaned;
}
