/*
 * Translates between intensity codes and their Japanese names, with one table serving both
 * directions.
 */
#include "compose/intensityscale.h"

#include <QList>
#include <utility>

namespace {

const QList<std::pair<int, QString>> &scaleNames() {
    static const QList<std::pair<int, QString>> names = {
        {0, QStringLiteral("0")},    {10, QStringLiteral("1")},   {20, QStringLiteral("2")},
        {30, QStringLiteral("3")},   {40, QStringLiteral("4")},   {45, QStringLiteral("5弱")},
        {50, QStringLiteral("5強")}, {55, QStringLiteral("6弱")}, {60, QStringLiteral("6強")},
        {70, QStringLiteral("7")},
    };
    return names;
}

} // namespace

QString IntensityText(int scale) {
    // Handled outside the table, so a person cannot enter it: IntensityScaleFromText finds no code
    // for this wording.
    if (scale == IntensityScale::FiveLowerOrMoreUnread)
        return QStringLiteral("5弱以上未入電");
    for (const auto &[code, name] : scaleNames()) {
        if (code == scale)
            return name;
    }
    return {};
}

bool IsIntensityScale(int scale) {
    return !IntensityText(scale).isEmpty();
}

std::optional<int> IntensityScaleFromText(const QString &text) {
    QString name = text.trimmed();
    // Drops the two characters of "震度"; the second trim lets "震度 5弱" match too.
    if (name.startsWith(QStringLiteral("震度")))
        name = name.mid(2).trimmed();
    for (const auto &[code, known] : scaleNames()) {
        if (known == name)
            return code;
    }
    // No value rather than IntensityScale::Unknown, so callers must test the result before using
    // it.
    return std::nullopt;
}
