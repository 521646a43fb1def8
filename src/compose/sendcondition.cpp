#include "compose/sendcondition.h"

#include "common/numbers.h"

namespace {

// A threshold that is on is met by a value at least as large; a value that
// does not read does not meet it.
bool thresholdMet(const ItemValues &items, const QString &name, int position) {
    double value = 0;
    return TryStrToFloat(items.value(name), value) && position / 2.0 <= value;
}

} // namespace

bool CheckSendCondition(const ItemValues &items, const SendConditions &conditions) {
    if (conditions.warningOnly)
        return items.value(QStringLiteral("現在地の警報")) == QStringLiteral("警報");
    if (conditions.magnitudeOn &&
        thresholdMet(items, QStringLiteral("マグニチュード"), conditions.magnitudePosition))
        return true;
    return conditions.intensityOn &&
           thresholdMet(items, QStringLiteral("現在地の予想震度"), conditions.intensityPosition);
}
