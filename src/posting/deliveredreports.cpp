/*
 * Remembers which source each early warning came from, to recognise it when another source brings
 * it too. otherSource() records nothing itself, so a report is known only after remember(). Both
 * must be given times from the same clock.
 */
#include "posting/deliveredreports.h"

namespace {

// Empty for a report without an event id: nothing to know it by.
QString keyOf(const EEWFacts &report) {
    if (report.eventId.isEmpty())
        return {};
    // The slashes keep event 12, report 3 apart from event 1, report 23.
    return QString::number(int(report.stream)) + QLatin1Char('/') + report.eventId +
           QLatin1Char('/') + report.reportNumber +
           (report.cancel ? QStringLiteral("/cancel") : QString());
}

} // namespace

std::optional<RecordSource> DeliveredReports::otherSource(const EEWFacts &report,
                                                          RecordSource source, qint64 nowMs) {
    forgetOld(nowMs);
    // An empty key finds nothing here, because remember() never stores one.
    const auto found = m_reports.constFind(keyOf(report));
    if (found == m_reports.constEnd() || found->source == source)
        return std::nullopt;
    return found->source;
}

void DeliveredReports::remember(const EEWFacts &report, RecordSource source, qint64 nowMs) {
    const QString key = keyOf(report);
    // Inserting replaces an earlier entry, so the source is the latest one and the ten minutes
    // start again.
    if (!key.isEmpty())
        m_reports.insert(key, {source, nowMs});
}

void DeliveredReports::forgetOld(qint64 nowMs) {
    m_reports.removeIf([nowMs](const QHash<QString, Delivery>::iterator &it) {
        return nowMs - it->atMs > ForgetAfterMs;
    });
}
