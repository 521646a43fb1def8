#include "mastodon/mastodontextlength.h"

#include "common/textcut.h"

#include <QList>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <limits>

namespace {

const QString Ellipsis = QStringLiteral("…");

const QRegularExpression &urlPattern() {
    static const QRegularExpression url(QStringLiteral("https?://\\S+"));
    return url;
}

struct Span {
    qsizetype start, end;
};

QList<Span> urlsIn(const QString &text) {
    QList<Span> urls;
    for (auto it = urlPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        urls.append({match.capturedStart(), match.capturedEnd()});
    }
    return urls;
}

// Whether a beginning of a URL, up to end, holds its whole scheme: with the
// "…" after it, it is a URL then, and counts as one.
bool holdsScheme(const QString &text, Span url, qsizetype end) {
    const qsizetype scheme = text.at(url.start + 4) == QLatin1Char('s') ? 8 : 7;
    return end - url.start >= scheme;
}

} // namespace

int MastodonTextLength(const QString &text, int urlLength) {
    qint64 length = 0;
    qsizetype plainFrom = 0;
    for (const Span &url : urlsIn(text)) {
        length += TextLength(text.mid(plainFrom, url.start - plainFrom), TextUnit::Graphemes);
        length += urlLength;
        plainFrom = url.end;
    }
    length += TextLength(text.mid(plainFrom), TextUnit::Graphemes);
    return int(std::min<qint64>(length, std::numeric_limits<int>::max()));
}

// One pass over the graphemes: the length of each beginning follows from the
// one before, so the cut is linear in the text's length. The "…" counts one,
// unless it ends a URL (it is not a blank), which it then joins.
QString CutToMastodonLimit(const QString &text, int limit, int urlLength) {
    if (MastodonTextLength(text, urlLength) <= limit)
        return text;
    const QList<Span> urls = urlsIn(text);
    qsizetype nextUrl = 0;
    qint64 done = 0;      // the length so far, a URL not yet ended left out
    int urlGraphemes = 0; // graphemes of the URL under way so far
    qsizetype cut = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype from = 0, to; (to = finder.toNextBoundary()) > 0; from = to) {
        qint64 withEllipsis = 0;
        if (nextUrl < urls.size() && from >= urls[nextUrl].start) {
            const Span url = urls[nextUrl];
            ++urlGraphemes;
            withEllipsis =
                done + (holdsScheme(text, url, to) ? urlLength : qint64(urlGraphemes) + 1);
            if (to >= url.end) {
                done += urlLength;
                urlGraphemes = 0;
                ++nextUrl;
            }
        } else {
            ++done;
            withEllipsis = done + 1;
        }
        if (withEllipsis <= limit)
            cut = to;
    }
    return text.left(cut) + Ellipsis;
}

bool IsEmptyCut(const QString &cut) {
    QString rest = cut;
    if (rest.endsWith(Ellipsis))
        rest.chop(Ellipsis.size());
    return rest.trimmed().isEmpty();
}
