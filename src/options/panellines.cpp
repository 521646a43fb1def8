/*
 * Builds the log panel's texts from the values passed in, the time included, and decides whether a
 * configuration is worth showing.
 */
#include "options/panellines.h"

#include "common/datetime.h"
#include "http/servertext.h"

QString ReportPanelLine(const QDateTime &now, const QString &Text1, const QString &Text2) {
    return FormatDateTime(now) + QStringLiteral(": ") + Text1 + QStringLiteral(": ") + Text2;
}

QString NoticePanelLine(const QDateTime &now, const QString &text) {
    return FormatDateTime(now) + QStringLiteral(" - ") + text;
}

QString PostResultText(const QString &destination, const Report &report,
                       const PostOutcome &outcome) {
    const QString head = destination + QStringLiteral(": ") + report.label() + QStringLiteral(": ");
    // Success is tested first, so an outcome that is also marked as left out still reads as
    // posted, and its message is not shown.
    if (outcome.ok)
        return head + QStringLiteral("投稿しました");
    if (outcome.leftOut)
        return head + QStringLiteral("省略: ") + outcome.message;
    return head + QStringLiteral("失敗: ") + outcome.message;
}

QString ShownConfiguration(const QString &text) {
    return ServerText(text, MaxShownConfiguration);
}

// For 1.1 the limit is exclusive: 100 characters are not shown, 101 are.
bool IsShownConfiguration(const QString &text, TwitterApi api) {
    if (api == TwitterApi::V2)
        return !text.isEmpty();
    return text.size() > 100;
}
