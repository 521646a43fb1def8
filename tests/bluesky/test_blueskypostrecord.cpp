// The post record's pieces: link facets in UTF-8 bytes, the record key, the
// length limit, replies and the picture's embed.
#include "bluesky/blueskyfacets.h"
#include "bluesky/blueskypostrecord.h"
#include "bluesky/blueskyrecordkey.h"
#include "common/textcut.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// The links serve as the expected value twice: for the URI in the facet's feature and for the text
// its byte range covers.
struct FacetCase {
    const char *text;
    QStringList links; // the facets' URIs, in order
};

// The bytes a facet covers, read back as the PDS reads them.
QString facetText(const QString &text, const QJsonObject &facet) {
    // A missing index reads as 0 for both ends and yields an empty string, so a malformed facet
    // shows up as a mismatch. The slice is taken before decoding because the offsets count UTF-8
    // bytes, not QChars.
    const QJsonObject index = facet[QStringLiteral("index")].toObject();
    const int start = index[QStringLiteral("byteStart")].toInt();
    const int end = index[QStringLiteral("byteEnd")].toInt();
    return QString::fromUtf8(text.toUtf8().mid(start, end - start));
}

TEST(BlueskyFacets, LinkEveryUrlByItsUtf8Bytes) {
    // A link ends before 。, before a closing ".)" and before the first non-ASCII character, while
    // a URL cut off by … gives no link at all, since its target would be wrong. In the emoji row
    // the link starts at UTF-16 position 10 but at byte 24: 9 for 絵文字, 8 for the thumb with its
    // skin tone, 6 for の後 and 1 for the space.
    const FacetCase cases[] = {
        {"震度分布図 https://example.jp/map?id=20240101&z=5 をご覧ください",
         {"https://example.jp/map?id=20240101&z=5"}},
        {"地図：https://example.jp/a。続報 http://example.jp/b",
         {"https://example.jp/a", "http://example.jp/b"}},
        {"(詳細は https://example.jp/x.)", {"https://example.jp/x"}},
        {"絵文字👍🏽の後 https://example.jp/絵 まで", {"https://example.jp/"}},
        {"切れたURL https://example.jp/long…", {}},
        {"URL なし http:// だけ", {}},
    };
    for (const FacetCase &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QJsonArray facets = BlueskyLinkFacets(text);
        QStringList covered, uris;
        for (const QJsonValue &value : facets) {
            const QJsonObject facet = value.toObject();
            covered << facetText(text, facet);
            const QJsonObject feature = facet[QStringLiteral("features")].toArray()[0].toObject();
            EXPECT_EQ(feature[QStringLiteral("$type")].toString(),
                      QStringLiteral("app.bsky.richtext.facet#link"));
            uris << feature[QStringLiteral("uri")].toString();
        }
        // The two lists fail separately: a wrong target shows in uris, a wrong byte range in
        // covered.
        EXPECT_EQ(uris, c.links) << c.text;
        EXPECT_EQ(covered, c.links) << c.text;
    }
}

TEST(BlueskyFacets, ByteOffsetsCountJapaneseAsThreeBytes) {
    const QJsonArray facets = BlueskyLinkFacets(QStringLiteral("地震 https://a.jp"));
    ASSERT_EQ(facets.size(), 1);
    const QJsonObject index = facets[0].toObject()[QStringLiteral("index")].toObject();
    EXPECT_EQ(index[QStringLiteral("byteStart")].toInt(), 7); // two characters of 3 bytes, a space
    // The end is exclusive: the 12 ASCII bytes fill 7 to 18.
    EXPECT_EQ(index[QStringLiteral("byteEnd")].toInt(), 7 + 12); // "https://a.jp"
}

// Fields not passed in keep their defaults, so two reports built here differ only in the arguments
// that differ.
Report eew(const QString &eventId, const QString &number, const QString &text) {
    Report r;
    r.kind = ReportKind::Eew;
    r.eventId = eventId;
    r.reportNumber = number;
    r.text = text;
    return r;
}

// The microseconds a TID holds.
qint64 tidMicros(const QString &tid) {
    static const QString alphabet = QStringLiteral("234567abcdefghijklmnopqrstuvwxyz");
    quint64 value = 0;
    for (QChar c : tid)
        value = (value << 5) | quint64(alphabet.indexOf(c));
    return qint64(value >> 10);
}

TEST(BlueskyRecordKey, IsATidTheSameForEveryTryAndApartForOtherReports) {
    static const QRegularExpression tidShape(
        QStringLiteral("^[234567abcdefghij][234567abcdefghijklmnopqrstuvwxyz]{12}$"));
    // Fifty minutes after the event below, so the event's time counts as past and is used for the
    // key.
    const QDateTime now(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
    const QString did = QStringLiteral("did:plc:abc");
    const Report third =
        eew(QStringLiteral("20240101161009"), QStringLiteral("3"), QStringLiteral("第3報"));
    const QString key = BlueskyRecordKey(third, did, now);
    EXPECT_TRUE(tidShape.match(key).hasMatch()) << key.toStdString();
    // The key depends on the report and not on the clock here, so a try ten minutes later names
    // the same record.
    EXPECT_EQ(key, BlueskyRecordKey(third, did, now.addSecs(600))) << "a later try";
    // The event's time (16:10:09 in Japan) within its second.
    const qint64 eventMicros =
        QDateTime(QDate(2024, 1, 1), QTime(7, 10, 9), Qt::UTC).toMSecsSinceEpoch() * 1000;
    // Report number 3 puts the key in the millisecond that starts 3000 microseconds into the
    // event's second. The remaining microseconds may vary, hence a range and not one value.
    EXPECT_GE(tidMicros(key), eventMicros + 3000);
    EXPECT_LT(tidMicros(key), eventMicros + 4000);

    Report manual;
    manual.kind = ReportKind::Manual;
    manual.sequence = 7;
    manual.text = QStringLiteral("テスト");
    Report manualAgain = manual;
    manualAgain.sequence = 8;
    // The first three each change one thing against the third report: its number, its text or the
    // account. The two manual posts differ from each other only in their sequence.
    const QStringList others{
        BlueskyRecordKey(eew(third.eventId, QStringLiteral("4"), third.text), did, now),
        BlueskyRecordKey(eew(third.eventId, QStringLiteral("3"), QStringLiteral("【キャンセル】")),
                         did, now),
        BlueskyRecordKey(third, QStringLiteral("did:plc:other"), now),
        BlueskyRecordKey(manual, did, now),
        BlueskyRecordKey(manualAgain, did, now),
    };
    for (const QString &other : others) {
        EXPECT_TRUE(tidShape.match(other).hasMatch()) << other.toStdString();
        EXPECT_NE(other, key);
        // A count of 1 means that the other keys also differ among themselves, not just from the
        // first key.
        EXPECT_EQ(others.count(other), 1) << other.toStdString();
    }
    EXPECT_GE(tidMicros(others[3]), now.toMSecsSinceEpoch() * 1000) << "a manual post: now";
    // An event id in the future or not a time: now.
    for (const char *id : {"20990101000000", "abc"})
        EXPECT_GE(tidMicros(BlueskyRecordKey(eew(QString::fromLatin1(id), "1", "x"), did, now)),
                  now.toMSecsSinceEpoch() * 1000);
}

TEST(BlueskyPostRecord, TextFitsInGraphemesAndBytes) {
    const QString family = QStringLiteral("👨‍👩‍👧‍👦"); // one grapheme, 25 bytes
    struct Case {
        QString text;
        BlueskyFit::Cut cut;
    };
    // 300 characters of 3 bytes pass and one more is cut, which fixes the grapheme limit at 300.
    // The third text has exactly 300 graphemes but 150 * 3 + 150 * 25 = 4200 bytes, so only the
    // byte limit can cut it.
    const Case cases[] = {
        {QString(300, QChar(0x3042)), BlueskyFit::None},
        {QString(301, QChar(0x3042)), BlueskyFit::Graphemes},
        // 300 graphemes, too many bytes
        {QString(150, QChar(0x3042)) + family.repeated(150), BlueskyFit::Bytes},
        // Over both limits: the bytes decide
        {family.repeated(301), BlueskyFit::Bytes},
    };
    for (const Case &c : cases) {
        const BlueskyFit fit = FitBlueskyText(c.text);
        const QString &fitted = fit.text;
        // Both limits are measured on the finished text, so the ellipsis has to fit within them
        // too.
        EXPECT_LE(TextLength(fitted, TextUnit::Graphemes), BlueskyTextGraphemes);
        EXPECT_LE(fitted.toUtf8().size(), BlueskyTextBytes);
        EXPECT_EQ(fit.cut, c.cut);
        EXPECT_EQ(fitted != c.text, c.cut != BlueskyFit::None);
        if (c.cut != BlueskyFit::None) {
            // Apart from the one-unit ellipsis, a cut text must be an unchanged beginning of the
            // original.
            EXPECT_TRUE(fitted.endsWith(QStringLiteral("…")));
            EXPECT_TRUE(c.text.startsWith(fitted.chopped(1)));
        }
    }
}

TEST(BlueskyPostRecord, HoldsTextLanguageFacetsPictureAndReply) {
    BlueskyPostParts parts;
    parts.blob = QJsonObject{{QStringLiteral("$type"), QStringLiteral("blob")}};
    parts.alt = QStringLiteral("代替");
    parts.pictureSize = QSize(640, 480);
    parts.replyParent = BlueskyPostRef{QStringLiteral("at://did:plc:a/app.bsky.feed.post/2"),
                                       QStringLiteral("bafy2")};
    const QDateTime at(QDate(2024, 1, 1), QTime(7, 10, 9, 5), Qt::UTC);
    QJsonObject record = BlueskyPostRecord(QStringLiteral("本文 https://a.jp"), at, parts);

    EXPECT_EQ(record[QStringLiteral("$type")].toString(), QStringLiteral("app.bsky.feed.post"));
    // The milliseconds are padded to three digits: 5 becomes .005.
    EXPECT_EQ(record[QStringLiteral("createdAt")].toString(),
              QStringLiteral("2024-01-01T07:10:09.005Z"));
    EXPECT_EQ(record[QStringLiteral("langs")].toArray(), QJsonArray{QStringLiteral("ja")});
    EXPECT_EQ(record[QStringLiteral("facets")].toArray().size(), 1);
    const QJsonObject image = record[QStringLiteral("embed")]
                                  .toObject()[QStringLiteral("images")]
                                  .toArray()[0]
                                  .toObject();
    EXPECT_EQ(image[QStringLiteral("alt")].toString(), QStringLiteral("代替"));
    EXPECT_EQ(image[QStringLiteral("aspectRatio")].toObject()[QStringLiteral("width")].toInt(),
              640);
    // Without a root the parent is the root too.
    const QJsonObject reply = record[QStringLiteral("reply")].toObject();
    EXPECT_EQ(reply[QStringLiteral("root")], reply[QStringLiteral("parent")]);
    EXPECT_EQ(reply[QStringLiteral("parent")].toObject()[QStringLiteral("cid")].toString(),
              QStringLiteral("bafy2"));

    // With no link, picture or parent the keys are left out altogether, not written as empty
    // values.
    record = BlueskyPostRecord(QStringLiteral("本文"), at, {});
    EXPECT_FALSE(record.contains(QStringLiteral("facets")));
    EXPECT_FALSE(record.contains(QStringLiteral("embed")));
    EXPECT_FALSE(record.contains(QStringLiteral("reply")));
}

TEST(BlueskyPostRecord, PostIdsRoundTripAndOthersAreRefused) {
    const BlueskyPostRef ref{QStringLiteral("at://did:plc:a/app.bsky.feed.post/3kabc"),
                             QStringLiteral("bafyreiabc")};
    const std::optional<BlueskyPostRef> back = BlueskyPostRefOf(BlueskyPostId(ref));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->uri, ref.uri);
    EXPECT_EQ(back->cid, ref.cid);
    for (const char *id : {"", "1234567890", "at://x", "https://x bafy", "at://x bafy extra"})
        EXPECT_FALSE(BlueskyPostRefOf(QString::fromLatin1(id))) << id;
}

TEST(BlueskyPostRecord, PngSizeFromTheHeaderOnly) {
    // The length is given because the header contains zero bytes. 8 bytes of signature, 4 of chunk
    // length and 4 of chunk type come before the big-endian width and height: 0x0280 is 640 and
    // 0x01e0 is 480.
    QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x02\x80\0\0\x01\xe0", 24);
    EXPECT_EQ(PngSize(png), QSize(640, 480));
    // 20 bytes end after the width, so the height is missing. The 24 bytes below are long enough
    // but lack the signature.
    EXPECT_FALSE(PngSize(png.left(20)));
    EXPECT_FALSE(PngSize(QByteArray(24, 'x')));
}

} // namespace
