/*
 * Reads one message of the feed into a FeedReport. The text is parsed to a JSON object, its code
 * decides whether it is ignored, refused or read, and the reader for that code fills in the rest
 * of the report.
 */
#include "feed/p2pmessage.h"

#include "feed/eewmessage.h"
#include "feed/feedjson.h"
#include "feed/feedtime.h"
#include "feed/quakemessage.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <cmath>

namespace {

// Tsunami forecasts, warning detections, peers, user reports and their
// evaluation: the API's other information, not posted by Zentrel.
bool isOtherKnownCode(int code) {
    return code == 552 || code == 554 || code == 555 || code == 561 || code == 9611;
}

int codeOf(const JsonFields &message) {
    const double code = message.number("code");
    // The bound keeps the conversion to int within range; 551.5 fails the first test and 1e9 the
    // second.
    if (code != std::trunc(code) || std::fabs(code) > 1e6)
        message.fail("code", QStringLiteral("not a whole number"));
    return int(code);
}

QString idOf(const JsonFields &message) {
    static const QRegularExpression shape(QStringLiteral("^[0-9A-Za-z_-]{1,64}$"));
    return message.matching("id", shape, QStringLiteral("1 to 64 letters and digits"));
}

} // namespace

FeedReport ReadP2PMessage(const QJsonObject &object, const QTimeZone &local) {
    const JsonFields message(object, QString());
    FeedReport report;
    report.code = codeOf(message);
    // Returns before the id and the time are read, so an ignored message need not have them in a
    // readable form; its report carries just the code.
    if (isOtherKnownCode(report.code))
        return report;
    if (report.code != P2PCode::Warning && report.code != P2PCode::QuakeInfo)
        message.fail("code", QStringLiteral("unknown code %1").arg(report.code));
    // Set before the readers run, because ReadQuakeMessage copies the id into its record and its
    // first key.
    report.messageId = idOf(message);
    report.received = FeedTimeOf(message, "time");
    if (report.code == P2PCode::Warning)
        ReadEEWMessage(message, report, local);
    else
        ReadQuakeMessage(message, report, local);
    return report;
}

FeedReport ReadP2PText(const QString &text, const QTimeZone &local) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw FeedMessageError(QStringLiteral("not JSON: ") + error.errorString());
    if (!document.isObject())
        throw FeedMessageError(QStringLiteral("not a JSON object"));
    return ReadP2PMessage(document.object(), local);
}
