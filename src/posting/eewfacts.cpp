/*
 * Reads an early-warning line into facts and judges a later report against the last one posted.
 * ReadEEWFacts() keeps most fields as text, and the comparisons convert them when needed.
 * TellsSomethingNew() reacts to changes in either direction, while MattersMost() asks for a final
 * or cancel report, newly warned areas or a higher intensity.
 */
#include "posting/eewfacts.h"

#include "common/numbers.h"
#include "common/recordtext.h"
#include "compose/intensityscale.h"

#include <QStringList>
#include <cmath>
#include <optional>

namespace {

constexpr int TrainingKind = 1;
constexpr int TestKind = 2;
constexpr int CancelKind = 3;
constexpr int AreaCodeLength = 3;
// Magnitudes are given in tenths; this many tenths apart is a change.
constexpr int MagnitudeStepTenths = 5;

// 5.1 to 5.6 rounds to 5 tenths and counts as a change; 5.1 to 5.5 gives 4 and does not. When
// either value is no number, the trimmed texts are compared, so a magnitude that appears or
// vanishes counts.
bool magnitudeChanged(const QString &before, const QString &after) {
    double a = 0;
    double b = 0;
    if (!TryStrToFloat(before, a) || !TryStrToFloat(after, b))
        return before.trimmed() != after.trimmed();
    // In whole tenths: 5.6 - 5.1 is a little less than 0.5 in binary.
    return std::llround(std::fabs(a - b) * 10) >= MagnitudeStepTenths;
}

bool intensityRaised(const QString &before, const QString &after) {
    const std::optional<int> a = EEWIntensityScale(before);
    const std::optional<int> b = EEWIntensityScale(after);
    // Only two readable intensities can be ranked. Otherwise a different text counts as a rise
    // unless it is empty, so a value that disappears raises nothing.
    if (a && b)
        return *b > *a;
    return before.trimmed() != after.trimmed() && !after.trimmed().isEmpty();
}

bool warningWidened(const EEWFacts &lastPosted, const EEWFacts &later) {
    // Codes are compared in steps of three because a plain search could match across a boundary:
    // "412300" holds 412 and 300, not 123. Areas that were dropped do not count as widening.
    for (qsizetype i = 0; i + AreaCodeLength <= later.warningAreas.size(); i += AreaCodeLength) {
        const QString area = later.warningAreas.mid(i, AreaCodeLength);
        bool named = false;
        for (qsizetype j = 0; j + AreaCodeLength <= lastPosted.warningAreas.size() && !named;
             j += AreaCodeLength)
            named = lastPosted.warningAreas.mid(j, AreaCodeLength) == area;
        if (!named)
            return true;
    }
    return false;
}

} // namespace

std::optional<int> EEWIntensityScale(const QString &text) {
    QString written = text.trimmed();
    // "5-" becomes "5弱" and "5+" becomes "5強", the written form passed on to
    // IntensityScaleFromText().
    written.replace(QLatin1Char('-'), QStringLiteral("弱"))
        .replace(QLatin1Char('+'), QStringLiteral("強"));
    return IntensityScaleFromText(written);
}

EEWFacts ReadEEWFacts(const QString &line) {
    // Splitting keeps empty fields, so later ones stay at their index; value() covers lines that
    // end early.
    const QStringList fields = RemoveControlCharacters(line).split(QLatin1Char(','));
    EEWFacts facts;
    int kind = 0;
    // An unreadable kind counts as 0, and so as a real report. A cancel is in the real stream too,
    // as its kind is neither training nor test.
    if (!TryStrToInt(fields.value(0), kind))
        kind = 0;
    facts.cancel = kind == CancelKind;
    facts.stream = kind == TrainingKind ? EEWFacts::Stream::Training
                   : kind == TestKind   ? EEWFacts::Stream::Test
                                        : EEWFacts::Stream::Real;
    facts.eventId = fields.value(1);
    facts.reportNumber = fields.value(2);
    facts.final = fields.value(3) != QStringLiteral("0");
    facts.originTime = fields.value(6);
    facts.hypocentre = fields.value(7);
    facts.magnitude = fields.value(10);
    facts.maxIntensity = fields.value(13);
    facts.warningAreas = fields.value(17);
    // One whole area code is enough to make the report a warning.
    facts.warning = facts.warningAreas.size() >= AreaCodeLength;
    return facts;
}

bool TellsSomethingNew(const EEWFacts &lastPosted, const EEWFacts &later) {
    return later.final || later.cancel || later.maxIntensity != lastPosted.maxIntensity ||
           later.warning != lastPosted.warning || later.hypocentre != lastPosted.hypocentre ||
           magnitudeChanged(lastPosted.magnitude, later.magnitude);
}

bool MattersMost(const EEWFacts &lastPosted, const EEWFacts &later) {
    // If the last posted report named no areas, the first code of a warning is already new, so a
    // forecast turning into a warning passes here.
    return later.final || later.cancel || (later.warning && warningWidened(lastPosted, later)) ||
           intensityRaised(lastPosted.maxIntensity, later.maxIntensity);
}
