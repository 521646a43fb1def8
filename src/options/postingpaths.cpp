#include "options/postingpaths.h"

#include "common/error.h"
#include "common/logfile.h"
#include "compose/tweetcomposer.h"

namespace {

const QString PostPlace = QStringLiteral("TOptionsForm.PostTweet");

void deliver(const ComposedTweet &tweet, TDelivery delivery, TPostingSink &sink) {
    if (delivery == TDelivery::Example)
        sink.ShowExample(OutputExampleText(tweet));
    else if (!tweet.text.isEmpty())
        sink.PostToTwitter(tweet.text, tweet.picture);
}

} // namespace

void PostEEWRecord(const QString &line, const EEWPostSettings &settings,
                   const ComposeContext &context, TDelivery delivery, TPostingSink &sink) {
    if (!settings.enabled)
        return;
    try {
        std::optional<SendConditions> conditions;
        if (settings.conditionsOn)
            conditions = settings.conditions;
        const std::optional<ComposedTweet> tweet =
            ComposeEEWTweet(line, settings.entries, context, conditions);
        if (tweet)
            deliver(*tweet, delivery, sink);
    } catch (const std::exception &e) {
        WriteErrorLog(PostPlace, ExceptionMessage(e));
    }
}

void PostKMMRecord(const QString &line, const KMMPostSettings &settings,
                   const ComposeContext &context, TDelivery delivery, TPostingSink &sink) {
    if (!settings.enabled)
        return;
    try {
        const ComposedTweet tweet = ComposeKMMTweet(line, settings.entries, context);
        // "Log only" keeps the record off Twitter but still shows it, even when empty.
        if (delivery == TDelivery::Post && settings.logOnly)
            sink.AddPanelText(OutputExampleText(tweet));
        else
            deliver(tweet, delivery, sink);
    } catch (const std::exception &e) {
        WriteErrorLog(PostPlace, ExceptionMessage(e));
    }
}
