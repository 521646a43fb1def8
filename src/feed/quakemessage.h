#pragma once

#include "feed/feedjson.h"
#include "feed/feedreport.h"

#include <QTimeZone>

// An earthquake information of the feed (code 551, 地震情報) as an
// earthquake-information record (compose/quakeinforecord.h): its type,
// correction, issue and origin times, hypocentre, maximum intensity and the
// places that saw it, the tsunami comments and the free-form comment.
// Fills report (whose id is set) with the line, its keys (the message id, and
// the content, so that the same information under another id is known too)
// and label. Throws FeedMessageError for what it cannot read.
void ReadQuakeMessage(const JsonFields &message, FeedReport &report, const QTimeZone &local);
