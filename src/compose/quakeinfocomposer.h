#pragma once

#include "compose/composecontext.h"
#include "compose/tweetcomposer.h"

#include <QString>
#include <QStringList>
#include <optional>

// Whether an earthquake information reaches the least maximum intensity worth
// a post (an intensity code, 30 for 震度3). One that names no maximum
// intensity, as a 震源に関する情報 does, does not.
bool QuakeInfoReachesIntensity(const QString &record, int minScale);

// Why the record is not worth a post (its type of information or origin time
// is missing); empty when it is. Nothing is logged here.
QString QuakeInfoRecordShortfall(const QString &record);

// An earthquake-information record through the template: nothing comes back
// when a least intensity is given and the record does not reach it. A record
// that says nothing worth posting throws ZentrelError with its shortfall.
std::optional<ComposedTweet> ComposeQuakeInfoTweet(const QString &record,
                                                   const QStringList &entries,
                                                   const ComposeContext &context,
                                                   std::optional<int> minScale);
