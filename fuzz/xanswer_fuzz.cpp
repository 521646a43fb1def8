// X's answers (API v2 and 1.1 JSON) as they may come: any status, any body.
// Every failure and the account line are one short clean line.

#include "fuzzanswer.h"
#include "fuzzsupport.h"

#include "twitter/xanswers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QuietLogs();
    const HttpResult result = FuzzAnswer(data, size);
    for (const bool v2 : {false, true}) {
        const QString failure = XFailureMessage(result, v2, 1700000000);
        Require(IsShowable(failure), "a failure is one short clean line");
        Require(result.ok || !failure.isEmpty(), "a failure always says something");
    }
    Require(IsShowable(V2UserLine(result.body)), "the account line is one short clean line");
    ErrorDetail(result.body);
    IsV11Refused(result.body);
    IsReplyRefused(result);
    PostIdFromAnswer(QString::fromUtf8(result.body));
    V2DataId(result.body);
    return 0;
}
