// Posts to X API v2 (the API stand-in) through one of the two prototype
// exchanges, as the distance benchmark tells it on stdin, one command a line:
//
//   new         a fresh exchange: no connection, no TLS session
//   reopen 0|1  whether a connection the server closes is opened again at once
//   text        a post                      each answered by one JSON line:
//   picture     an upload, then the post    {"sent", "ok", "status", "error", "connections"}
//
// exchange_probe socket|curl HOST PORT CA_FILE PICTURE_FILE
// "sent" is the moment (seconds since 1970) the first request was begun.

#include "curlexchange.h"
#include "socketexchange.h"
#include "http/multipartbody.h"
#include "support/apistandin.h"
#include "twitter/oauthsigner.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <chrono>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

OAuthFields standinCredentials() {
    OAuthFields fields;
    fields.consumerKey = ApiStandin::ConsumerKey;
    fields.consumerSecret = ApiStandin::ConsumerSecret;
    fields.token = ApiStandin::AccessToken;
    fields.tokenSecret = ApiStandin::AccessTokenSecret;
    return fields;
}

// Uses the system clock, not a steady one, so that another process can compare the moment with its
// own.
double secondsSinceEpoch() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Carries out the commands on one exchange at a time and prints a JSON line for each post. The
// signer and the post counter outlive the exchange, so a renewed exchange goes on with the
// numbering.
class Probe {
public:
    Probe(QString kind, QString host, quint16 port, QString caFile, QByteArray picture)
        : m_kind(std::move(kind)), m_host(std::move(host)), m_port(port),
          m_caFile(std::move(caFile)), m_picture(std::move(picture)) {
        renew();
    }

    void run(const QByteArray &command) {
        // Only the two posting commands print an answer; the others, and any unknown line, are
        // silent, so the sender must not wait for a reply to them.
        if (command == "new")
            renew();
        else if (command.startsWith("reopen "))
            m_exchange->setReopen(command.endsWith('1'));
        else if (command == "text" || command == "picture")
            post(command == "picture");
    }

private:
    void renew() {
        // The old exchange goes first, so its connection is closed before the new one exists. The
        // new one starts with reopening off, so a reopen command has to be given again after each
        // renewal.
        m_exchange.reset();
        const HttpSettings settings{.caFile = m_caFile};
        // Any kind other than "curl" gets the socket exchange.
        if (m_kind == QLatin1String("curl"))
            m_exchange = std::make_unique<CurlExchange>(m_host, m_port, settings);
        else
            m_exchange = std::make_unique<SocketExchange>(m_host, m_port, settings);
    }

    HttpRequest signedPost(const QString &path) {
        const QString url = QStringLiteral("https://%1:%2%3").arg(m_host).arg(m_port).arg(path);
        OAuthFields fields = standinCredentials();
        // The signature is made from the method, the URL and the OAuth fields, not the body: OAuth
        // 1.0a leaves multipart and JSON bodies out. Callers can therefore add the content type
        // and the body afterwards. The header must be built from the same fields that were signed.
        const OAuthSignature signature = m_signer.createSignature(HttpPost, url, fields);
        HttpRequest request;
        request.method = "POST";
        request.url = QUrl(url);
        request.headers = {{"User-Agent", "exchange-probe"},
                           {"Accept", "*/*"},
                           {"Authorization", m_signer.authorizationHeader(
                                                 fields, signature.signature, HeaderPairs{})}};
        return request;
    }

    void post(bool withPicture) {
        // Taken before the body is built and signed, so that work counts towards the measured
        // time.
        const double sent = secondsSinceEpoch();
        // The counter gives each post its own text: the first one carries 第1報, the second 第2報.
        QJsonObject body{{"text", QStringLiteral("[緊急地震速報]第%1報 福島県沖 M5.1 最大震度3 "
                                                 "深さ60km 予想到達: 宮城県 あと12秒")
                                      .arg(++m_posts)}};
        HttpResult result;
        if (withPicture) {
            MultipartBody multipart;
            multipart.addFile("media", QStringLiteral("Img0001.png"), m_picture);
            multipart.addText("media_category", QStringLiteral("tweet_image"));
            HttpRequest upload = signedPost(QStringLiteral("/2/media/upload"));
            upload.headers.append({QByteArray("Content-Type"), multipart.contentType()});
            upload.body = multipart.finish();
            result = m_exchange->send(upload);
            // An answer that isn't JSON or lacks the id gives an empty string here instead of an
            // error.
            const QString id =
                QJsonDocument::fromJson(result.body)["data"]["id"].toString();
            body["media"] = QJsonObject{{"media_ids", QJsonArray{id}}};
        }
        // After a failed upload no post is sent, and the line printed below then reports the
        // upload's status and error.
        if (!withPicture || result.ok) {
            HttpRequest tweet = signedPost(QStringLiteral("/2/tweets"));
            tweet.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
            tweet.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
            result = m_exchange->send(tweet);
        }
        // With a picture, the status and error belong to the last request sent, while the time is
        // that of the first.
        const QJsonObject answer{{"sent", sent},
                                 {"ok", result.ok},
                                 {"status", result.status},
                                 {"error", result.error},
                                 {"connections", m_exchange->connectionsOpened()}};
        std::printf("%s\n", QJsonDocument(answer).toJson(QJsonDocument::Compact).constData());
        // Output to a pipe is held in a buffer; without the flush the reader would go on waiting
        // for this line.
        std::fflush(stdout);
    }

    QString m_kind;
    QString m_host;
    quint16 m_port;
    QString m_caFile;
    QByteArray m_picture;
    OAuthSigner m_signer;
    std::unique_ptr<KeptExchange> m_exchange;
    int m_posts = 0;
};

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: exchange_probe socket|curl HOST PORT CA_FILE PICTURE\n");
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QFile picture(QString::fromLocal8Bit(argv[5]));
    if (!picture.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[5]);
        return 2;
    }
    Probe probe(QString::fromLatin1(argv[1]), QString::fromLatin1(argv[2]),
                quint16(QByteArray(argv[3]).toUInt()), QString::fromLocal8Bit(argv[4]),
                picture.readAll());
    // Commands are read while the event loop runs, so that the exchange sees
    // its connection close between them.
    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[256];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        // End of input or a read error ends the program, which is how the controlling side stops
        // it.
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(chunk, got);
        input.setEnabled(false); // no command starts inside another's wait
        // One read may bring several commands or part of one. From "new\nte" this runs "new" and
        // keeps "te" until the rest arrives.
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0;) {
            const QByteArray command = pending.left(end).trimmed();
            pending.remove(0, end + 1);
            probe.run(command);
        }
        // Bytes still unread on stdin trigger the notifier again, so input that came during a
        // command isn't lost.
        input.setEnabled(true);
    });
    const int status = app.exec();
    curl_global_cleanup();
    return status;
}
