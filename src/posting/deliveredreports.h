#pragma once

#include "posting/dispatch.h"
#include "posting/eewfacts.h"

#include <QHash>
#include <QString>
#include <optional>

// The early warnings the engine dealt with lately and the source each came
// from, so that one report reaching Zentrel by two ways (from Vorlane and
// from the feed) goes out once. A report is known by its event id, report
// number and stream; a cancel apart from the report of the same number. A
// source that sends a report again is not second-guessed here (the feed
// drops its own repeats). Forgotten ForgetAfterMs after it was dealt with.
class DeliveredReports {
public:
    static constexpr qint64 ForgetAfterMs = 10 * 60 * 1000;

    // The other source the same report came from before, if any.
    std::optional<RecordSource> otherSource(const EEWFacts &report, RecordSource source,
                                            qint64 nowMs);
    // The report was posted, or judged to tell nothing new: the same report
    // from another source is not posted after it.
    void remember(const EEWFacts &report, RecordSource source, qint64 nowMs);
    qsizetype size() const { return m_reports.size(); }

private:
    struct Delivery {
        RecordSource source = RecordSource::Vorlane;
        qint64 atMs = 0;
    };

    void forgetOld(qint64 nowMs);

    QHash<QString, Delivery> m_reports;
};
