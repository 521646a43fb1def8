/*
 * Routes a report by its first text: "Error: PostTweet" becomes an error-log line with the place
 * "PostTweet". RunHandler catches what the writing throws.
 */
#include "common/clientreportlog.h"

#include "common/handlerguard.h"
#include "common/logfile.h"
#include "common/logplaces.h"

void LogClientReport(const QString &Text1, const QString &Text2) {
    RunHandler(LogPlace::MessageCallBack, [&] {
        if (Text1.startsWith(TwitterReport::ErrorPrefix))
            WriteErrorLog(Text1.mid(TwitterReport::ErrorPrefix.size()), Text2);
        else
            WriteInfoLog(Text1, Text2);
    });
}
