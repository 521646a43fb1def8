#pragma once

#include <QString>

// What a report's picture shows, in words, for readers who cannot see it: the
// kind of report, where, how strong and when, taken from the record line. Every
// destination sends the same text with the picture (at most AltTextLimit
// UTF-16 units, cut at a grapheme). A field the record lacks is left out.

// "緊急地震速報（警報） 第7報（最終報）の画像: 震央 福島県沖、M5.1、最大震度3、
// 発生 2014/04/13 22:49:02"; a training or test report says so first.
QString EEWAltText(const QString &line);

// "強震モニタの検出 第1報の画像: 検出 宮城県、秋田県、推定震度2.5、
// 検出 2014/04/17 21:05:48".
QString KMMAltText(const QString &line);

// "各地の震度に関する情報の画像: 震央 石川県能登地方、M7.6、最大震度7、
// 発生 2024/01/01 16:10:00".
QString QuakeInfoAltText(const QString &line);

// Misskey keeps 512 characters of a picture's comment; the other services more.
inline constexpr int AltTextLimit = 500;
