#pragma once

#include "compose/composecontext.h"
#include "compose/tweetcomposer.h"
#include "posting/postingsettings.h"
#include "posting/report.h"

#include <QString>
#include <optional>

// A record after its path: what it became, if anything.
struct ComposedRecord {
    ReportKind kind = ReportKind::Eew;
    // None when posting is off for the kind, the record fails the send
    // conditions, or composing failed (logged under "TOptionsForm.PostTweet").
    std::optional<ComposedTweet> tweet;
    bool panelOnly = false; // "log only": shown in the log panel, never posted
    QString eventId;
    QString reportNumber;
    QString altText; // describes the tweet's picture; empty when it has none
};

// The EEW path: posting on, send conditions, tag by kind, template.
ComposedRecord ComposeEEWRecord(const QString &line, const EEWPostSettings &settings,
                                const ComposeContext &context);

// The KMM path: posting on, template, "log only".
ComposedRecord ComposeKMMRecord(const QString &line, const KMMPostSettings &settings,
                                const ComposeContext &context);

// The path of the feed's earthquake information (地震情報): posting on,
// least intensity, template. The record's origin time and type of
// information stand in for the earthquake id and report number.
ComposedRecord ComposeQuakeInfoRecord(const QString &line, const QuakeInfoPostSettings &settings,
                                      const ComposeContext &context);

// What the output-example window shows for the record; none when the path
// would make nothing of it.
std::optional<QString> OutputExample(const ComposedRecord &record);

// Where a record from Vorlane goes: nowhere, the log panel alone ("log
// only", even when empty), or the destinations (a tweet with some text).
enum class RecordRoute { Nowhere, Panel, Destinations };
RecordRoute RouteOf(const ComposedRecord &record);
