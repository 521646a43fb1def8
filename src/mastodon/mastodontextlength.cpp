#include "mastodon/mastodontextlength.h"

#include "common/textcut.h"

#include <QRegularExpression>

namespace {

const QRegularExpression &urlPattern() {
    static const QRegularExpression url(QStringLiteral("https?://\\S+"));
    return url;
}

} // namespace

int MastodonTextLength(const QString &text, int urlLength) {
    QString counted = text;
    counted.replace(urlPattern(), QString(urlLength, QLatin1Char('x')));
    return TextLength(counted, TextUnit::Graphemes);
}

QString CutToMastodonLimit(const QString &text, int limit, int urlLength) {
    if (MastodonTextLength(text, urlLength) <= limit)
        return text;
    // A URL shorter than urlLength counts for more than its characters, so
    // the cut may have to go further back than the characters alone say.
    QString cut;
    for (int room = limit; room > 0; --room) {
        cut = CutText(text, room, TextUnit::Graphemes);
        if (MastodonTextLength(cut, urlLength) <= limit)
            return cut;
    }
    return cut;
}
