// Signing one status update as the client does before every post: a fresh
// nonce and time stamp, the encoded status, the signature and the
// "Authorization" header. oauthlib_bench.py times oauthlib on the same request.
#include "twitter/oauthsigner.h"

#include <benchmark/benchmark.h>

namespace {

const QString Url = QStringLiteral("https://api.twitter.com/1.1/statuses/update.json");
const QString Status = QStringLiteral(
    "緊急地震速報（予報） 第3報 福島県沖 深さ80km M5.1 最大震度3 2014/04/13 18:16:12 発生 #地震");

// What the client holds between posts.
OAuthFields clientFields() {
    OAuthFields fields;
    fields.consumerKey = QStringLiteral("Abc123ConsumerKey0001");
    fields.consumerSecret = QStringLiteral("ConsumerSecretOfTheApplication0123456789abcdef");
    fields.token = QStringLiteral("1234567890-AccessTokenOfTheUserAbcdefghijklmnop");
    fields.tokenSecret = QStringLiteral("AccessTokenSecretOfTheUser0123456789abcdefgh");
    return fields;
}

QByteArray signStatusUpdate(OAuthSigner &signer, const OAuthFields &client) {
    OAuthFields fields = client;
    fields.status = Status;
    const OAuthSignature signature = signer.createSignature(HttpPost, Url, fields);
    return signer.authorizationHeader(fields, signature.signature, HeaderPairs{});
}

// The client keeps its signer, prepared at the first post after a token change.
void BM_SignStatusUpdate(benchmark::State &state) {
    const OAuthFields client = clientFields();
    OAuthSigner signer;
    for (auto _ : state) {
        QByteArray header = signStatusUpdate(signer, client);
        benchmark::DoNotOptimize(header);
    }
}
BENCHMARK(BM_SignStatusUpdate);

// The first post after a token change, and zentrel-cli sign: a signer prepared for one request.
void BM_SignStatusUpdateUnprepared(benchmark::State &state) {
    const OAuthFields client = clientFields();
    for (auto _ : state) {
        OAuthSigner signer;
        QByteArray header = signStatusUpdate(signer, client);
        benchmark::DoNotOptimize(header);
    }
}
BENCHMARK(BM_SignStatusUpdateUnprepared);

} // namespace

BENCHMARK_MAIN();
