// sign: the OAuth 1.0a signature of one request with a given nonce and time
// stamp, to compare with another implementation. Prints the signature base
// string, the signature as the client sends it, and the "Authorization" value.
#include "cliargs.h"

#include "twitter/oauthsign.h"

namespace {

// The comparison is case-sensitive, so "get" is refused instead of being taken as GET.
HttpMethod methodIndex(const QString &name) {
    if (name == QLatin1String("GET"))
        return HttpGet;
    if (name == QLatin1String("POST"))
        return HttpPost;
    throw UsageError(QStringLiteral("--method must be GET or POST"));
}

int runSign(const QStringList &args) {
    const CliArgs parsed(args,
                         {"--method", "--url", "--consumer-key", "--consumer-secret", "--token",
                          "--token-secret", "--callback", "--verifier", "--status", "--nonce",
                          "--timestamp"},
                         {});
    if (!parsed.positional().isEmpty())
        throw UsageError(QStringLiteral("unexpected argument ") + parsed.positional().first());
    const HttpMethod method = methodIndex(parsed.required("--method"));
    OAuthFields fields;
    fields.consumerKey = parsed.required("--consumer-key");
    fields.consumerSecret = parsed.required("--consumer-secret");
    // Options from here to the status may be left out and then give empty strings, whereas
    // required throws when its option is missing.
    fields.token = parsed.value("--token");
    fields.tokenSecret = parsed.value("--token-secret");
    fields.callback = parsed.value("--callback");
    fields.verifier = parsed.value("--verifier");
    // The status is percent-encoded before it enters the fields, while the other values are stored
    // as typed.
    fields.status = PercentEncodeUTF8(parsed.value("--status"));
    // Nonce and time stamp must come from the caller and are not generated, so that the same
    // arguments can be signed again elsewhere and compared.
    fields.nonce = parsed.required("--nonce");
    fields.timeStamp = parsed.required("--timestamp");

    const OAuthSignature signed_ = SignOAuthRequest(method, parsed.required("--url"), fields);
    // Goes by whether the option was given, not by its content: --token with an empty value still
    // counts as present, which the empty string in fields could not show.
    const HeaderPairs pairs{parsed.has("--callback"), parsed.has("--token")};
    // The base string, the signature and the header value each end with a newline. The header is
    // built last because it takes the finished signature.
    CliWrite(QString::fromLatin1(signed_.baseString) + QLatin1Char('\n') + signed_.signature +
             QLatin1Char('\n') + AuthorizationHeader(fields, signed_.signature, pairs) +
             QLatin1Char('\n'));
    return CliOk;
}

const CliRegistration signCommand{
    {"sign",
     "sign --method GET|POST --url URL --consumer-key K --consumer-secret S [--token T "
     "--token-secret TS] [--callback C] [--verifier V] [--status TEXT] --nonce N --timestamp T",
     runSign}};

} // namespace
