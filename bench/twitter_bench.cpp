// Signing one status update as the client does before every post: a fresh
// nonce and time stamp, the encoded status, the signature and the
// "Authorization" header. oauthlib_bench.py times oauthlib on the same request.
#include "twitter/oauthsign.h"

#include <benchmark/benchmark.h>

namespace {

const QString Url = QStringLiteral("https://api.twitter.com/1.1/statuses/update.json");
const QString Status = QStringLiteral(
    "緊急地震速報（予報） 第3報 福島県沖 深さ80km M5.1 最大震度3 2014/04/13 18:16:12 発生 #地震");

void BM_SignStatusUpdate(benchmark::State &state) {
    for (auto _ : state) {
        OAuthFields fields;
        fields.consumerKey = QStringLiteral("Abc123ConsumerKey0001");
        fields.consumerSecret = QStringLiteral("ConsumerSecretOfTheApplication0123456789abcdef");
        fields.token = QStringLiteral("1234567890-AccessTokenOfTheUserAbcdefghijklmnop");
        fields.tokenSecret = QStringLiteral("AccessTokenSecretOfTheUser0123456789abcdefgh");
        fields.status = Status;
        const OAuthSignature signature = CreateSignatureFor(hmPOST, Url, fields);
        QString header = AuthorizationHeader(fields, signature.signature, HeaderPairs{});
        benchmark::DoNotOptimize(header);
    }
}
BENCHMARK(BM_SignStatusUpdate);

} // namespace

BENCHMARK_MAIN();
