#include "http/tlsconfiguration.h"

#include "common/error.h"

#include <QHash>
#include <QMutex>
#include <QSslCertificate>

namespace {

QSslConfiguration buildTlsConfiguration(const QString &caFile) {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (caFile.isEmpty())
        return config;
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(caFile, QSsl::Pem);
    if (extra.isEmpty())
        throw ZentrelError(caFile + QStringLiteral(": no certificate could be read"));
    config.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    return config;
}

} // namespace

// Reading the system's roots takes about a tenth of a second, too long to
// repeat before every post; the configuration is built once per CA file.
// Requests may run on several threads, so the cache is guarded.
QSslConfiguration TlsConfiguration(const QString &caFile) {
    static QMutex mutex;
    static QHash<QString, QSslConfiguration> cache;
    const QMutexLocker lock(&mutex);
    const auto found = cache.constFind(caFile);
    if (found != cache.constEnd())
        return *found;
    return *cache.insert(caFile, buildTlsConfiguration(caFile));
}
