#include "options/destinationstatus.h"

QString ConnectionText(const DestinationStatus &status) {
    if (!status.connected)
        return QStringLiteral("未連携");
    QString text = QStringLiteral("連携済み");
    if (!status.accountName.isEmpty())
        text += QStringLiteral(": ") + status.accountName;
    if (!status.enabled)
        text += QStringLiteral(" (オフ)");
    return text;
}

QString LastPostText(const DestinationStatus &status) {
    if (!status.lastPostTime.isValid())
        return QStringLiteral("-");
    const QString time = status.lastPostTime.toString(QStringLiteral("HH:mm:ss"));
    if (status.lastPostOk)
        return time + QStringLiteral(" OK");
    return time + QStringLiteral(" 失敗: ") + status.lastPostMessage;
}
