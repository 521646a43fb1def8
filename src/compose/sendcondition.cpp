#include "compose/sendcondition.h"

#include "common/numbers.h"

bool CheckSendCondition(const ItemValues &items, const SendConditions &conditions) {
    if (conditions.warningOnly)
        return items.value(QStringLiteral("現在地の警報")) == QStringLiteral("警報");
    double magnitude = 0;
    double intensity = 0;
    if (!TryStrToFloat(items.value(QStringLiteral("マグニチュード")), magnitude) ||
        !TryStrToFloat(items.value(QStringLiteral("現在地の予想震度")), intensity))
        return false;
    if (conditions.magnitudeOn && conditions.magnitudePosition / 2.0 <= magnitude)
        return true;
    return conditions.intensityOn && conditions.intensityPosition / 2.0 <= intensity;
}
