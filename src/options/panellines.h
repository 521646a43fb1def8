#pragma once

#include <QDateTime>
#include <QString>

// The lines of the log panel ("ログ").

// A client report: "yyyy/mm/dd hh:nn:ss: " + Text1 + ": " + Text2.
QString ReportPanelLine(const QDateTime &now, const QString &Text1, const QString &Text2);
// A notice: "yyyy/mm/dd hh:nn:ss - " + text.
QString NoticePanelLine(const QDateTime &now, const QString &text);

// The start-up check shows the configuration only when it is this long.
bool IsShownConfiguration(const QString &text);
