/*
 * Turns the numbers of a hypocentre into the short texts that a record carries. Each text function
 * first treats a missing number or the feed's "none" value as empty, then checks the range, then
 * formats.
 */
#include "feed/hypocentre.h"

#include <cmath>

namespace {

constexpr double NoPosition = -200;
constexpr double NoValue = -1;
constexpr double MaxMagnitude = 10;
constexpr double MaxDepthKm = 1000;

// "44.9N 142.1E"; south and west keep their letters.
QString positionText(const JsonFields &h) {
    const std::optional<double> latitude = h.optionalNumber("latitude");
    const std::optional<double> longitude = h.optionalNumber("longitude");
    // Tested before the ranges, since -200 would fail them. One missing coordinate empties the
    // whole position.
    if (!latitude || !longitude || *latitude == NoPosition || *longitude == NoPosition)
        return {};
    if (std::fabs(*latitude) > 90)
        h.fail("latitude", QStringLiteral("out of range"));
    if (std::fabs(*longitude) > 180)
        h.fail("longitude", QStringLiteral("out of range"));
    // The letter carries the sign: -44.93 and 142.1 give "44.9S 142.1E", and zero counts as N or
    // E.
    return QString::number(std::fabs(*latitude), 'f', 1) + QLatin1Char(*latitude < 0 ? 'S' : 'N') +
           QLatin1Char(' ') + QString::number(std::fabs(*longitude), 'f', 1) +
           QLatin1Char(*longitude < 0 ? 'W' : 'E');
}

QString magnitudeText(const JsonFields &h) {
    const std::optional<double> magnitude = h.optionalNumber("magnitude");
    if (!magnitude || *magnitude == NoValue)
        return {};
    // -1 has already returned as empty; another negative value, such as -0.5, is refused.
    if (*magnitude < 0 || *magnitude > MaxMagnitude)
        h.fail("magnitude", QStringLiteral("out of range"));
    return QString::number(*magnitude, 'f', 1);
}

// Only the whole kilometres count; the feed may add a decimal point.
QString depthText(const JsonFields &h) {
    const std::optional<double> depth = h.optionalNumber("depth");
    if (!depth || *depth == NoValue)
        return {};
    // Checked before the fraction is cut off, so -0.5 fails and does not become "0", while 10.9
    // gives "10".
    if (*depth < 0 || *depth > MaxDepthKm)
        h.fail("depth", QStringLiteral("out of range"));
    return QString::number(int(std::trunc(*depth)));
}

} // namespace

HypocentreFields ReadHypocentre(const std::optional<JsonFields> &hypocenter) {
    if (!hypocenter)
        return {};
    // The values fill the struct by position: name, position, magnitude, depth.
    return {hypocenter->optionalString("name").value_or(QString()), positionText(*hypocenter),
            magnitudeText(*hypocenter), depthText(*hypocenter)};
}
