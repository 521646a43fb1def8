/*
 * Reads the issue and expiry times out of an access token's payload. The token is split at its
 * dots, the middle part decoded from base64url and parsed as JSON, and both times must pass the
 * same number check. A failure at any step gives an empty result, not an error.
 */
#include "bluesky/blueskytokentimes.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <cmath>

namespace {

// Seconds as the JWT gives them: a whole, positive number within reach of
// a qint64 (JSON numbers arrive as doubles).
std::optional<qint64> wholeSeconds(const QJsonValue &value) {
    if (!value.isDouble())
        return std::nullopt;
    const double seconds = value.toDouble();
    // Below 1e15 a double still holds whole numbers exactly, and the seconds can be multiplied to
    // milliseconds within a qint64. A fraction such as 1.5 is refused, not rounded.
    if (!(seconds > 0 && seconds < 1e15) || std::floor(seconds) != seconds)
        return std::nullopt;
    return qint64(seconds);
}

} // namespace

std::optional<BlueskyTokenTimes> ReadBlueskyTokenTimes(const QString &jwt) {
    const QStringList parts = jwt.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    // Without the abort flag Qt skips characters outside the alphabet and would decode a damaged
    // payload to something else.
    const auto decoded = QByteArray::fromBase64Encoding(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
                                 QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QJsonDocument payload = QJsonDocument::fromJson(*decoded);
    if (!payload.isObject())
        return std::nullopt;
    const std::optional<qint64> issued =
        wholeSeconds(payload.object().value(QStringLiteral("iat")));
    const std::optional<qint64> expires =
        wholeSeconds(payload.object().value(QStringLiteral("exp")));
    // Keeps the life above zero: issued at 1700000000 and expiring at 1700007200 gives 7200
    // seconds, while equal times are refused.
    if (!issued || !expires || *expires <= *issued)
        return std::nullopt;
    return BlueskyTokenTimes{*issued, *expires};
}
