/*
 * Builds a report's name for log lines; an earthquake information puts its type before its origin
 * time, and a manual post, having no ids, gets a fixed text.
 */
#include "posting/report.h"

QString Report::label() const {
    switch (kind) {
    case ReportKind::Eew:
        return QStringLiteral("EEW %1 第%2報").arg(eventId, reportNumber);
    case ReportKind::Kmm:
        return QStringLiteral("強震モニタ %1 第%2報").arg(eventId, reportNumber);
    case ReportKind::QuakeInfo:
        return QStringLiteral("地震情報 %1 %2").arg(reportNumber, eventId);
    case ReportKind::Manual:
        break;
    }
    return QStringLiteral("手動投稿");
}
