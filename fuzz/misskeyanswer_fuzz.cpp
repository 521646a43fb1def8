// A Misskey server's answers as they may come: any status, any body. Every
// failure is one short clean line; a user name is kept only when plain.

#include "fuzzanswer.h"
#include "fuzzsupport.h"

#include "common/controlchars.h"
#include "http/servervalues.h"
#include "misskey/misskeyapi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QuietLogs();
    const HttpResult result = FuzzAnswer(data, size);
    // A 429's failure adds the wait the server asked for in Zentrel's words,
    // a refused permission the one the call needs ("i" names the longest).
    const QString failure = MisskeyFailure(result, QStringLiteral("i"));
    Require(IsShowable(failure, MaxServerTextLength + 200), "a failure is one short clean line");
    Require(result.ok || !failure.isEmpty(), "a failure always says something");

    const QJsonObject body = JsonObjectOf(result.body);
    for (const QJsonObject &user : {body, body.value(QStringLiteral("user")).toObject()}) {
        const QString name = MisskeyUserName(user);
        const QString problem = MisskeyUserProblem(user);
        Require(name.isEmpty() == !problem.isEmpty(), "a name is shown exactly when it is kept");
        if (!name.isEmpty())
            Require(name.size() <= MaxNameLength + 1 && !HoldsControlCharacter(name),
                    "a kept name is bounded and plain");
        else
            Require(IsShowable(problem), "a refusal is one short clean line");
    }
    return 0;
}
