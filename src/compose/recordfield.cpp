/*
 * Builds record lines that split back into the same fields: "a,b" has its comma widened before the
 * separating commas go in.
 */
#include "compose/recordfield.h"

#include "common/recordtext.h"

QString RecordFieldText(const QString &text) {
    return RemoveControlCharacters(text).replace(QLatin1Char(','), QStringLiteral("，"));
}

QString RecordLine(const QStringList &fields) {
    QStringList safe;
    safe.reserve(fields.size());
    for (const QString &field : fields)
        safe << RecordFieldText(field);
    return safe.join(QLatin1Char(','));
}
