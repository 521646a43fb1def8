#pragma once

#include "compose/composecontext.h"
#include "compose/itemvalues.h"
#include "compose/sendcondition.h"
#include "compose/tweettemplate.h"

#include <QString>
#include <QStringList>
#include <optional>

// What a record becomes: the tweet text and the picture path (empty: none).
using ComposedTweet = RenderedTweet;

// The tag an EEW tweet starts with, by the record kind in ToolType: 1 training,
// 2 test, 3 cancel; any other value, unreadable ones included, gets none.
QString TweetTag(const ItemValues &items);
bool IsCancelReport(const ItemValues &items);

// Both builders first remove the record's control characters, so a post
// holds no line breaks but the template's, and no NUL.

// An EEW record through the template: build the items, test the send
// conditions when some are given (nothing comes back when the record fails
// them), tag by kind and render. A cancel report is its tag alone, without
// a picture, whatever the template. A record that says nothing worth posting
// (EEWRecordShortfall) throws ZentrelError with that shortfall as message.
std::optional<ComposedTweet> ComposeEEWTweet(const QString &record, const QStringList &entries,
                                             const ComposeContext &context,
                                             const std::optional<SendConditions> &conditions);

// A strong-motion-monitor record through the template; never tagged or
// filtered. A record that says nothing worth posting (KMMRecordShortfall)
// throws ZentrelError with that shortfall as message.
ComposedTweet ComposeKMMTweet(const QString &record, const QStringList &entries,
                              const ComposeContext &context);

// What the output-example window shows: the text, CR LF, the picture path.
QString OutputExampleText(const ComposedTweet &tweet);
