/*
 * Words a destination's state, its last post and the outcome of connecting or disconnecting for
 * display, in functions that keep no state of their own.
 */
#include "options/destinationstatus.h"

QString ConnectionText(const DestinationStatus &status) {
    if (!status.connected)
        return QStringLiteral("未連携");
    QString text = QStringLiteral("連携済み");
    if (!status.accountName.isEmpty())
        text += QStringLiteral(": ") + status.accountName;
    // Off takes precedence over an unusable host, so at most one of the two notes appears: a
    // connected "@a" that is off gives "連携済み: @a (オフ)" whatever its host.
    if (!status.enabled)
        text += QStringLiteral(" (オフ)");
    else if (status.hostUnusable)
        text += QStringLiteral(" (サーバの指定が不正なため投稿できません)");
    if (!status.accountNote.isEmpty())
        text += QLatin1Char(' ') + status.accountNote;
    return text;
}

QString LastPostText(const DestinationStatus &status) {
    // An invalid time stands for no post so far, as in a default status.
    if (!status.lastPostTime.isValid())
        return QStringLiteral("-");
    const QString time = status.lastPostTime.toString(QStringLiteral("HH:mm:ss"));
    if (status.lastPostOk)
        return time + QStringLiteral(" OK");
    return time + QStringLiteral(" 失敗: ") + status.lastPostMessage;
}

QString ConnectResultText(const QString &destination, const AuthStep &step) {
    const QString head = destination + QStringLiteral(": ");
    if (!step.ok)
        return head + QStringLiteral("連携できませんでした: ") + step.error;
    // Without an account name the plain sentence is used, since the longer one would begin with a
    // bare " と".
    if (step.value.isEmpty())
        return head + QStringLiteral("連携しました");
    return head + step.value + QStringLiteral(" と連携しました");
}

QString DisconnectedText(const QString &destination) {
    return destination + QStringLiteral(": 連携を解除しました");
}
