/*
 * Checks that EEW and KMM record lines carry the fields a post cannot do without. Both public
 * functions hand their own list of required fields to one shared check, which tests each field and
 * collects the names of those that fail. An EEW cancel returns early, before its fields are
 * tested.
 */
#include "compose/recordcheck.h"

#include "common/numbers.h"
#include "common/recordtext.h"

#include <QStringList>

namespace {

// The first count fields of a record, missing ones empty.
QStringList leadingFields(QString record, int count) {
    // The result has exactly count entries however short the record is, which is what lets callers
    // index it without a length check.
    QStringList fields;
    for (int i = 0; i < count; ++i) {
        QString field;
        CutFirstItem(record, field);
        fields << field;
    }
    return fields;
}

// One field to test: a time stamp when isTime is set, otherwise an integer. The index must stay
// within 0 to 6, since shortfall cuts just seven fields from the record.
struct RequiredField {
    int index;
    const char *name;
    bool isTime;
};

QString shortfall(const QString &record, const QString &recordName,
                  std::initializer_list<RequiredField> required) {
    const QStringList fields = leadingFields(record, 7);
    QStringList missing;
    for (const RequiredField &r : required) {
        const QString &field = fields[r.index];
        int number = 0;
        const bool reads = r.isTime ? IsTimeStamp(field) : TryStrToInt(field, number);
        if (!reads)
            missing << QString::fromUtf8(r.name) + QStringLiteral(" (field ") +
                           QString::number(r.index) + QLatin1Char(')');
    }
    if (missing.isEmpty())
        return {};
    int kind = 0;
    const QString kindText =
        TryStrToInt(fields[0], kind) ? QString::number(kind) : QStringLiteral("?");
    return recordName + QStringLiteral(" record of kind ") + kindText +
           QStringLiteral(" not posted: ") + missing.join(QStringLiteral(", ")) +
           QStringLiteral(" empty or unreadable");
}

// A kind that does not read counts as no cancel, so such a record still has to show its report
// number and origin time.
bool isCancel(const QString &record) {
    int kind = 0;
    return TryStrToInt(leadingFields(record, 1).first(), kind) && kind == 3;
}

} // namespace

QString EEWRecordShortfall(const QString &record) {
    if (isCancel(record))
        return {};
    return shortfall(record, QStringLiteral("EEW"),
                     {{2, "報番号", false}, {6, "地震発生時刻", true}});
}

QString KMMRecordShortfall(const QString &record) {
    return shortfall(record, QStringLiteral("KMM"), {{1, "検出時刻", true}, {2, "報番号", false}});
}
