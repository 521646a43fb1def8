/*
 * Turns a record line into a description of the report's picture. Each public function reads the
 * line, gathers the facts it finds in reading order and passes them with a heading to described(),
 * which joins and shortens them. Missing values and unusable time stamps add nothing, so even a
 * sparse line yields a heading. Nothing is kept between calls.
 */
#include "posting/alttext.h"

#include "common/numbers.h"
#include "common/recordtext.h"
#include "common/textcut.h"
#include "compose/intensityscale.h"
#include "compose/preftable.h"
#include "compose/quakeinfobuilder.h"
#include "compose/quakeinforecord.h"

#include <QStringList>

namespace {

// Characters taken by one group in field 5 of a KMM line; prefectureNames() reads the first two as
// the prefecture code.
constexpr int KMMGroupLength = 6;

// Items are cut from a copy until nothing is left. Callers read the list with value(), which gives
// an empty string past its end, so a short line is no error.
QStringList fieldsOf(const QString &line) {
    QString rest = RemoveControlCharacters(line);
    QStringList fields;
    while (!rest.isEmpty()) {
        QString field;
        CutFirstItem(rest, field);
        fields << field.trimmed();
    }
    return fields;
}

void addIfGiven(QStringList &parts, const QString &prefix, const QString &value) {
    if (!value.isEmpty())
        parts << prefix + value;
}

void addTime(QStringList &parts, const QString &prefix, const QString &stamp) {
    if (IsTimeStamp(stamp))
        parts << prefix + FormatDateTime(StrToDateTimeEx2(stamp));
}

// "7" gives " 第7報"; an empty number gives nothing, not even the blank.
QString reportNumberText(const QString &number) {
    return number.isEmpty() ? QString() : QStringLiteral(" 第") + number + QStringLiteral("報");
}

// The heading, then the facts the record gives; cut to what every service keeps.
QString described(const QString &heading, const QStringList &facts) {
    QString text = heading + QStringLiteral("の画像");
    if (!facts.isEmpty())
        text += QStringLiteral(": ") + facts.join(QStringLiteral("、"));
    // Whole graphemes, and no more UTF-16 units than the limit (as Misskey counts).
    QString cut = CutText(text, AltTextLimit, TextUnit::Graphemes);
    // One grapheme can take several UTF-16 units: 500 graphemes of two units each make 1000. The
    // grapheme limit is therefore lowered one at a time, cutting the full text anew, until the
    // result has at most 500 units.
    for (int limit = AltTextLimit - 1; cut.size() > AltTextLimit && limit > 0; --limit)
        cut = CutText(text, limit, TextUnit::Graphemes);
    return cut;
}

QString eewHeading(const QStringList &fields) {
    QString heading;
    // Kinds other than these three get no mark in front of the heading.
    const QString kind = fields.value(0);
    if (kind == QLatin1String("1"))
        heading = QStringLiteral("【訓練】");
    else if (kind == QLatin1String("2"))
        heading = QStringLiteral("【テスト】");
    else if (kind == QLatin1String("3"))
        heading = QStringLiteral("【キャンセル】");
    // Field 17 lists the warned areas, so any content there makes the report a warning.
    const bool warning = !fields.value(17).isEmpty();
    heading +=
        warning ? QStringLiteral("緊急地震速報（警報）") : QStringLiteral("緊急地震速報（予報）");
    heading += reportNumberText(fields.value(2));
    // Exactly "0" means "not final", as for the item 最終報.
    if (fields.value(3) != QLatin1String("0"))
        heading += QStringLiteral("（最終報）");
    return heading;
}

// Each prefecture once, in the order the monitor lists them; unknown codes left out.
QStringList prefectureNames(const QString &groups) {
    QStringList names;
    // Only whole groups are read: 14 characters give the groups at 0 and 6, and the last two are
    // ignored. A prefecture found again keeps its first place.
    for (qsizetype start = 0; start + KMMGroupLength <= groups.size(); start += KMMGroupLength) {
        const QString name = PrefectureName(groups.mid(start, 2));
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

// The record holds a numeric code, unlike the ready text in the EEW and KMM lines. A code that is
// no number gives an empty string, which addIfGiven() then leaves out.
QString quakeInfoIntensity(const QString &code) {
    int scale = IntensityScale::Unknown;
    return TryStrToInt(code, scale) ? IntensityText(scale) : QString();
}

} // namespace

QString EEWAltText(const QString &line) {
    const QStringList fields = fieldsOf(line);
    QStringList facts;
    addIfGiven(facts, QStringLiteral("震央 "), fields.value(7));
    addIfGiven(facts, QStringLiteral("M"), fields.value(10));
    addIfGiven(facts, QStringLiteral("最大震度"), fields.value(13));
    addTime(facts, QStringLiteral("発生 "), fields.value(6));
    return described(eewHeading(fields), facts);
}

QString KMMAltText(const QString &line) {
    const QStringList fields = fieldsOf(line);
    QStringList facts;
    // With no known prefecture the joined names are empty, and the whole fact is dropped with its
    // prefix.
    addIfGiven(facts, QStringLiteral("検出 "),
               prefectureNames(fields.value(5)).join(QStringLiteral("、")));
    addIfGiven(facts, QStringLiteral("推定震度"), fields.value(3));
    addTime(facts, QStringLiteral("検出 "), fields.value(1));
    return described(QStringLiteral("強震モニタの検出") + reportNumberText(fields.value(2)), facts);
}

QString QuakeInfoAltText(const QString &line) {
    const QuakeInfoRecord record = ReadQuakeInfoRecord(RemoveControlCharacters(line));
    QStringList facts;
    addIfGiven(facts, QStringLiteral("震央 "), record.epicentre.trimmed());
    addIfGiven(facts, QStringLiteral("M"), record.magnitude.trimmed());
    addIfGiven(facts, QStringLiteral("最大震度"), quakeInfoIntensity(record.maxScale));
    addTime(facts, QStringLiteral("発生 "), record.originTime);
    return described(QuakeInfoTypeText(record.infoType), facts);
}
