#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QSize>
#include <optional>

// The pieces of an app.bsky.feed.post record.

// At most this many graphemes and UTF-8 bytes of text in a post.
constexpr int BlueskyTextGraphemes = 300;
constexpr int BlueskyTextBytes = 3000;
// The largest picture a post may carry (the images embed's maxSize), and
// what servers of an older release allow.
constexpr qint64 BlueskyPictureBytes = 2000000;
constexpr qint64 BlueskyOlderPictureBytes = 1000000;
// Said of a picture that has no description of its own.
inline const QString BlueskyDefaultAlt = QStringLiteral("地震情報の画像");

// What FitBlueskyText made of a text, and which limit made it cut.
struct BlueskyFit {
    enum Cut { None, Graphemes, Bytes };
    QString text;
    Cut cut = None; // Bytes when the grapheme limit alone would not have done
};

// text when it fits; otherwise cut at a grapheme boundary with "…" so that
// it does.
BlueskyFit FitBlueskyText(const QString &text);

// A post that a reply names: the record's at:// URI and its CID.
struct BlueskyPostRef {
    QString uri;
    QString cid;
};

// "<uri> <cid>", the post id this destination gives.
QString BlueskyPostId(const BlueskyPostRef &ref);
// The other way round; nothing for an id this destination did not give.
std::optional<BlueskyPostRef> BlueskyPostRefOf(const QString &postId);

// What a post holds besides its text.
struct BlueskyPostParts {
    QJsonObject blob;  // the uploaded picture's blob; empty for none
    QString alt;       // the picture's alt text
    QSize pictureSize; // its pixels when known, for the aspect ratio
    std::optional<BlueskyPostRef> replyRoot, replyParent;
};

// The record: text, createdAt, langs ["ja"], link facets, the picture's
// embed and the reply, as the lexicon names them.
QJsonObject BlueskyPostRecord(const QString &text, const QDateTime &createdAt,
                              const BlueskyPostParts &parts);

// The width and height a PNG file's header gives; nothing for other data.
std::optional<QSize> PngSize(const QByteArray &data);
