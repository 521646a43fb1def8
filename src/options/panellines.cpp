#include "options/panellines.h"

#include "common/datetime.h"

QString ReportPanelLine(const QDateTime &now, const QString &Text1, const QString &Text2) {
    return FormatDateTime(now) + QStringLiteral(": ") + Text1 + QStringLiteral(": ") + Text2;
}

QString NoticePanelLine(const QDateTime &now, const QString &text) {
    return FormatDateTime(now) + QStringLiteral(" - ") + text;
}

bool IsShownConfiguration(const QString &text, TwitterApi api) {
    if (api == TwitterApi::V2)
        return !text.isEmpty();
    return text.size() > 100;
}
