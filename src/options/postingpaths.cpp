/*
 * Takes one received record through composing to a PostingSink, for an EEW or a KMM line. A path
 * that is switched off returns before anything is composed. Standard exceptions from composing or
 * from the sink are logged here and do not reach the caller.
 */
#include "options/postingpaths.h"

#include "common/error.h"
#include "common/logfile.h"
#include "common/logplaces.h"
#include "compose/tweetcomposer.h"

namespace {

// An example is shown even when its text is empty, while an empty tweet is silently dropped in
// place of being posted.
void deliver(const ComposedTweet &tweet, Delivery delivery, PostingSink &sink) {
    if (delivery == Delivery::Example)
        sink.showExample(OutputExampleText(tweet));
    else if (!tweet.text.isEmpty())
        sink.postToTwitter(tweet.text, tweet.picture);
}

} // namespace

void PostEEWRecord(const QString &line, const EEWPostSettings &settings,
                   const ComposeContext &context, Delivery delivery, PostingSink &sink) {
    if (!settings.enabled)
        return;
    try {
        // Left empty, this tells the composer that no conditions apply, which differs from passing
        // default conditions.
        std::optional<SendConditions> conditions;
        if (settings.conditionsOn)
            conditions = settings.conditions;
        const std::optional<ComposedTweet> tweet =
            ComposeEEWTweet(line, settings.entries, context, conditions);
        // Without a tweet nothing reaches the sink, so an example shows nothing either.
        if (tweet)
            deliver(*tweet, delivery, sink);
    } catch (const std::exception &e) {
        WriteErrorLog(LogPlace::PostTweet, ExceptionMessage(e));
    }
}

// The log-only switch counts just for real records; an example still goes to the example window.
void PostKMMRecord(const QString &line, const KMMPostSettings &settings,
                   const ComposeContext &context, Delivery delivery, PostingSink &sink) {
    if (!settings.enabled)
        return;
    try {
        const ComposedTweet tweet = ComposeKMMTweet(line, settings.entries, context);
        // "Log only" keeps the record off Twitter but still shows it, even when empty.
        if (delivery == Delivery::Post && settings.logOnly)
            sink.addPanelText(OutputExampleText(tweet));
        else
            deliver(tweet, delivery, sink);
    } catch (const std::exception &e) {
        WriteErrorLog(LogPlace::PostTweet, ExceptionMessage(e));
    }
}
