/*
 * Reads the answers of both API versions: ids, the account line, daily post counts and the reasons
 * for a refusal. Parsing is tolerant throughout, since a body that is not a JSON object becomes an
 * empty object and its lookups give empty text or zero. The refusal checks and the count reader
 * feed XFailureMessage, which joins their findings into one line for the user. Nothing here keeps
 * state; the current time comes in as a parameter.
 */
#include "twitter/xanswers.h"

#include "http/servertext.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <limits>

namespace {

QJsonObject objectOf(const QByteArray &answer) {
    return QJsonDocument::fromJson(answer).object();
}

// An id may come as a string or, in old answers, as a number.
QString idText(const QJsonValue &value) {
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(qint64(value.toDouble()));
    return {};
}

const QString V11RefusedHint = QStringLiteral(
    "code 453: このアプリは X API v2 だけを使えます。アプリ認証ページで X API v2 を選んでください");

const QString DuplicateNote = QStringLiteral("同じ文面の投稿が最近あるため拒否されました");

// A header's value as a count; -1 when missing, negative or not a number.
qint64 countHeader(const HttpResult &result, const QByteArray &name) {
    // A missing header reads as empty text, which fails the conversion and so gives -1, distinct
    // from a real count of 0.
    bool ok = false;
    const qint64 value = result.header(name).trimmed().toLongLong(&ok);
    return ok && value >= 0 ? value : -1;
}

XDailyCount dailyCount(const HttpResult &result, const QByteArray &prefix) {
    const qint64 limit = countHeader(result, prefix + "limit");
    const qint64 remaining = countHeader(result, prefix + "remaining");
    const qint64 reset = countHeader(result, prefix + "reset");
    // Caps a count at the int maximum instead of letting it wrap; -1 passes through, so an unknown
    // count stays unknown.
    const auto asInt = [](qint64 v) {
        return int(qMin<qint64>(v, std::numeric_limits<int>::max()));
    };
    // Unlike the counts, a missing reset becomes 0, which liftNote takes as no known time.
    return {.limit = asInt(limit), .remaining = asInt(remaining), .reset = qMax<qint64>(0, reset)};
}

// Adds the local clock time of the reset and the seconds left: reset 1000 at nowSecs 910 gives 90
// seconds, and a reset already past gives 0.
QString liftNote(const QString &which, qint64 reset, qint64 nowSecs) {
    if (reset <= 0)
        return which;
    const QString at = QDateTime::fromSecsSinceEpoch(reset).toString(QStringLiteral("HH:mm:ss"));
    return QStringLiteral("%1, 制限解除 %2, あと%3秒")
        .arg(which, at)
        .arg(qMax<qint64>(0, reset - nowSecs));
}

QString rateLimitNote(const HttpResult &result, qint64 nowSecs) {
    const XDailyLimits daily = XDailyLimitsFromAnswer(result);
    // Only a reported 0 means used up; a missing count is -1 and falls through, in the end to the
    // 15-minute limit.
    if (daily.user.remaining == 0)
        return liftNote(QStringLiteral("ユーザーの24時間上限"), daily.user.reset, nowSecs);
    if (daily.app.remaining == 0)
        return liftNote(QStringLiteral("アプリの24時間上限"), daily.app.reset, nowSecs);
    return liftNote(QStringLiteral("15分間の上限"), countHeader(result, "x-rate-limit-reset"),
                    nowSecs);
}

} // namespace

// When neither count is known this returns the app's, unknown as well; on equal remaining counts
// the user's wins.
XDailyCount XDailyLimits::tighter() const {
    if (!user.known())
        return app;
    if (!app.known())
        return user;
    return app.remaining < user.remaining ? app : user;
}

XDailyLimits XDailyLimitsFromAnswer(const HttpResult &result) {
    return {.user = dailyCount(result, "x-user-limit-24hour-"),
            .app = dailyCount(result, "x-app-limit-24hour-")};
}

// Tries the 1.1 field first, then the v2 id inside "data"; empty when the answer has neither.
QString PostIdFromAnswer(const QString &answer) {
    const QJsonObject object = objectOf(answer.toUtf8());
    const QString v11 = idText(object.value(QStringLiteral("id_str")));
    if (!v11.isEmpty())
        return v11;
    return idText(object.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")));
}

QString V2DataId(const QByteArray &answer) {
    return idText(
        objectOf(answer).value(QStringLiteral("data")).toObject().value(QStringLiteral("id")));
}

QString V2UserLine(const QByteArray &answer) {
    const QJsonObject data = objectOf(answer).value(QStringLiteral("data")).toObject();
    const QString name = data.value(QStringLiteral("name")).toString();
    const QString username = data.value(QStringLiteral("username")).toString();
    if (username.isEmpty())
        return {};
    return ServerText(name + QStringLiteral(" (@") + username + QLatin1Char(')'));
}

// Prefers the top-level "detail" and falls back to the first error's message. With no errors,
// first() yields an undefined value, which ends as empty text.
QString ErrorDetail(const QByteArray &answer) {
    const QJsonObject object = objectOf(answer);
    const QString detail = object.value(QStringLiteral("detail")).toString();
    if (!detail.isEmpty())
        return detail;
    const QJsonArray errors = object.value(QStringLiteral("errors")).toArray();
    return errors.first().toObject().value(QStringLiteral("message")).toString();
}

bool IsV11Refused(const QByteArray &answer) {
    const QJsonArray errors = objectOf(answer).value(QStringLiteral("errors")).toArray();
    for (const QJsonValue &error : errors) {
        if (error.toObject().value(QStringLiteral("code")).toInt() == 453)
            return true;
    }
    return false;
}

// The error codes decide whatever the HTTP status is. The looser search for "reply" in the text
// counts only for status 400 or 403, so that another failure mentioning the word is not taken for
// a refused reply.
bool IsReplyRefused(const HttpResult &result) {
    const QJsonObject object = objectOf(result.body);
    const QJsonArray errors = object.value(QStringLiteral("errors")).toArray();
    for (const QJsonValue &error : errors) {
        const int code = error.toObject().value(QStringLiteral("code")).toInt();
        if (code == 385 || code == 433)
            return true;
    }
    if (result.status != 400 && result.status != 403)
        return false;
    return ErrorDetail(result.body).contains(QStringLiteral("reply"), Qt::CaseInsensitive);
}

bool IsDuplicateRefused(const HttpResult &result) {
    for (const QJsonValue &error :
         objectOf(result.body).value(QStringLiteral("errors")).toArray()) {
        if (error.toObject().value(QStringLiteral("code")).toInt() == 187)
            return true;
    }
    return result.status == 403 &&
           ErrorDetail(result.body).contains(QStringLiteral("duplicate"), Qt::CaseInsensitive);
}

// For example, a v2 status 429 with no limit headers and the detail "D" gives the error text
// followed by " (15分間の上限; D)".
QString XFailureMessage(const HttpResult &result, bool v2, qint64 nowSecs) {
    QStringList notes;
    if (IsDuplicateRefused(result))
        notes << DuplicateNote;
    if (!v2) {
        if (IsV11Refused(result.body))
            notes << V11RefusedHint;
    } else {
        if (result.status == 429)
            notes << rateLimitNote(result, nowSecs);
        notes << ErrorDetail(result.body);
    }
    // ErrorDetail may have added empty text; dropping it avoids a stray separator or empty
    // brackets.
    notes.removeAll(QString());
    if (notes.isEmpty())
        return FailureText(result.error);
    return FailureText(result.error + QStringLiteral(" (") + notes.join(QStringLiteral("; ")) +
                       QLatin1Char(')'));
}
