#pragma once

#include "posting/report.h"
#include "twitter/twitterconfig.h"

#include <QDateTime>
#include <QString>

// The lines of the log panel ("ログ").

// A client report: "yyyy/mm/dd hh:nn:ss: " + Text1 + ": " + Text2.
QString ReportPanelLine(const QDateTime &now, const QString &Text1, const QString &Text2);
// A notice: "yyyy/mm/dd hh:nn:ss - " + text.
QString NoticePanelLine(const QDateTime &now, const QString &text);

// A destination's result for one report: "Mastodon: EEW … 第3報: 投稿しました"
// or "…: 失敗: why".
QString PostResultText(const QString &destination, const Report &report,
                       const PostOutcome &outcome);

// The start-up check shows 1.1's configuration only when it is this long,
// and v2's account line whenever there is one.
// The API configuration as the panel shows it: the server's text made one
// clean line (ServerText), cut after MaxShownConfiguration characters.
constexpr qsizetype MaxShownConfiguration = 4096;
QString ShownConfiguration(const QString &text);

bool IsShownConfiguration(const QString &text, TwitterApi api = TwitterApi::V1_1);
