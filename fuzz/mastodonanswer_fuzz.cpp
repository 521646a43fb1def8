// An instance's answers as they may come: any status, any body. Every
// failure is one short clean line, and what the checks let through for the
// settings is plain.

#include "fuzzanswer.h"
#include "fuzzsupport.h"

#include "common/controlchars.h"
#include "http/servervalues.h"
#include "mastodon/mastodonrequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QuietLogs();
    const HttpResult result = FuzzAnswer(data, size);
    const QString failure = MastodonFailure(result);
    Require(IsShowable(failure), "a failure is one short clean line");
    Require(result.ok || !failure.isEmpty(), "a failure always says something");
    // Either answer is acceptable here; the call only has to return for any status and body.
    IsAuthorizationFailure(result);

    const QJsonObject body = JsonObjectOf(result.body);
    const struct {
        const char *field;
        QString (*check)(QStringView);
        qsizetype maxLength;
    } kept[] = {
        {"client_id", IdProblem, MaxIdLength},
        {"client_secret", TokenProblem, MaxTokenLength},
        {"access_token", TokenProblem, MaxTokenLength},
        {"username", NameProblem, MaxNameLength},
    };
    for (const auto &k : kept) {
        // A field that is missing or is not a JSON string reads as an empty string, so each check
        // has to refuse emptiness for the requirement below to hold.
        const QString value = body.value(QLatin1String(k.field)).toString();
        // An empty problem means the value is accepted, which binds it to its row's limit; a
        // non-empty one goes into the refusal message, so either outcome is tested for each field.
        const QString problem = k.check(value);
        if (problem.isEmpty())
            Require(!value.isEmpty() && value.size() <= k.maxLength &&
                        !HoldsControlCharacter(value),
                    "a value the checks let through is present, bounded and plain");
        else
            Require(IsShowable(RefusedServerValue(QLatin1String(k.field), problem)),
                    "a refusal is one short clean line");
    }
    return 0;
}
