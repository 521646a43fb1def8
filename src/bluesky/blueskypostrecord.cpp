/*
 * Builds the JSON record of a post and the pieces that go into it. The text is fitted to the
 * limits first, since the record takes it as given and counts its link facets over it. Post ids
 * are packed and unpacked here so that a later post can name an earlier one as its reply parent or
 * root. The picture's size comes from its PNG header and ends up as the embed's aspect ratio.
 */
#include "bluesky/blueskypostrecord.h"

#include "bluesky/blueskyfacets.h"
#include "common/textcut.h"

#include <QJsonArray>
#include <QtEndian>

namespace {

QJsonObject strongRef(const BlueskyPostRef &ref) {
    return {{QStringLiteral("uri"), ref.uri}, {QStringLiteral("cid"), ref.cid}};
}

QJsonObject imagesEmbed(const BlueskyPostParts &parts) {
    QJsonObject image{{QStringLiteral("alt"), parts.alt}, {QStringLiteral("image"), parts.blob}};
    // A default QSize is -1 by -1, and a side of zero gives no ratio; in both cases the field is
    // left out.
    if (parts.pictureSize.isValid() && !parts.pictureSize.isEmpty())
        image.insert(QStringLiteral("aspectRatio"),
                     QJsonObject{{QStringLiteral("width"), parts.pictureSize.width()},
                                 {QStringLiteral("height"), parts.pictureSize.height()}});
    return {{QStringLiteral("$type"), QStringLiteral("app.bsky.embed.images")},
            {QStringLiteral("images"), QJsonArray{image}}};
}

} // namespace

BlueskyFit FitBlueskyText(const QString &text) {
    // The grapheme cut comes first, and the loop below runs only if its result still has too many
    // bytes.
    BlueskyFit fit{CutText(text, BlueskyTextGraphemes, TextUnit::Graphemes), BlueskyFit::None};
    if (fit.text != text)
        fit.cut = BlueskyFit::Graphemes;
    // Graphemes of many bytes each: Japanese text near the limit, long emoji sequences.
    for (int limit = BlueskyTextGraphemes - 1;
         fit.text.toUtf8().size() > BlueskyTextBytes && limit > 0; --limit) {
        // Cuts the whole text anew rather than the last result, so that marks of earlier cuts do
        // not pile up. A family emoji of four people takes 25 bytes, so 300 of them make 7500 and
        // the loop goes on until no more than 120 are left.
        fit.text = CutText(text, limit, TextUnit::Graphemes);
        fit.cut = BlueskyFit::Bytes;
    }
    return fit;
}

QString BlueskyPostId(const BlueskyPostRef &ref) {
    return ref.uri + QLatin1Char(' ') + ref.cid;
}

std::optional<BlueskyPostRef> BlueskyPostRefOf(const QString &postId) {
    const QStringList parts = postId.split(QLatin1Char(' '));
    // split() keeps empty parts, so a doubled blank gives three parts and is refused, as is an id
    // with nothing after the blank.
    if (parts.size() != 2 || !parts[0].startsWith(QLatin1String("at://")) || parts[1].isEmpty())
        return std::nullopt;
    return BlueskyPostRef{parts[0], parts[1]};
}

QJsonObject BlueskyPostRecord(const QString &text, const QDateTime &createdAt,
                              const BlueskyPostParts &parts) {
    QJsonObject record{
        {QStringLiteral("$type"), QStringLiteral("app.bsky.feed.post")},
        {QStringLiteral("text"), text},
        {QStringLiteral("createdAt"),
         createdAt.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"))},
        {QStringLiteral("langs"), QJsonArray{QStringLiteral("ja")}},
    };
    // The byte ranges hold for exactly this text; a change to it after this point would shift the
    // links.
    const QJsonArray facets = BlueskyLinkFacets(text);
    if (!facets.isEmpty())
        record.insert(QStringLiteral("facets"), facets);
    if (!parts.blob.isEmpty())
        record.insert(QStringLiteral("embed"), imagesEmbed(parts));
    if (parts.replyParent) {
        // Without a root the parent starts the thread and serves as both. A root without a parent
        // is ignored.
        const BlueskyPostRef root = parts.replyRoot.value_or(*parts.replyParent);
        record.insert(QStringLiteral("reply"),
                      QJsonObject{{QStringLiteral("root"), strongRef(root)},
                                  {QStringLiteral("parent"), strongRef(*parts.replyParent)}});
    }
    return record;
}

std::optional<QSize> PngSize(const QByteArray &data) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    // A PNG starts with 8 signature bytes, a 4-byte chunk length and the type at offset 12; width
    // and height follow at 16 and 20, so 24 bytes are enough.
    if (data.size() < 24 || !data.startsWith(signature) || data.mid(12, 4) != "IHDR")
        return std::nullopt;
    const auto width = qFromBigEndian<quint32>(data.constData() + 16);
    const auto height = qFromBigEndian<quint32>(data.constData() + 20);
    // The upper bound also keeps both values within int for the casts below; an unsigned value
    // above 2147483647 would not fit.
    if (width == 0 || height == 0 || width > 1000000 || height > 1000000)
        return std::nullopt;
    return QSize(int(width), int(height));
}
