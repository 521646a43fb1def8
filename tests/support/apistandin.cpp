#include "support/apistandin.h"

#include "common/cipher.h"
#include "support/controlport.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <stdexcept>

const QString ApiStandin::ConsumerKey = QStringLiteral("StandinConsumerKey001");
const QString ApiStandin::ConsumerSecret =
    QStringLiteral("StandinConsumerSecretForTestsOnly0123456789");
const QString ApiStandin::AccessToken = QStringLiteral("1234567890-StandinAccessToken");
const QString ApiStandin::AccessTokenSecret =
    QStringLiteral("StandinAccessTokenSecretForTestsOnly");

namespace {

// Applies to each wait separately, not to the start as a whole.
constexpr int StartTimeoutMs = 30000;

[[noreturn]] void fail(const QString &message) {
    throw std::runtime_error(("api-standin: " + message).toStdString());
}

// Only a file that cannot be opened throws; content that is not a JSON object gives an empty
// object.
QJsonObject readJsonFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(path + QStringLiteral(": ") + file.errorString());
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

ApiStandin::ApiStandin() : ApiStandin(Options{}) {}

ApiStandin::ApiStandin(const Options &options) {
    // If this throws, the destructor below does not run, but the members are still destroyed, and
    // QProcess kills a child that is still running.
    start(options);
}

ApiStandin::~ApiStandin() {
    // The process is ended before the members go, so it no longer uses the temporary folder when
    // m_dir removes it.
    EndStandinProcess(m_process);
}

void ApiStandin::start(const Options &options) {
    if (!m_dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    QStringList args{QStringLiteral(ZENTREL_STANDIN_SCRIPT),
                     QStringLiteral("--state-file"),
                     m_dir.filePath(QStringLiteral("state.json")),
                     QStringLiteral("--record-file"),
                     recordFile(),
                     QStringLiteral("--cert-dir"),
                     options.certDir.isEmpty() ? m_dir.filePath(QStringLiteral("certs"))
                                               : options.certDir,
                     QStringLiteral("--stall-seconds"),
                     QString::number(options.stallSeconds),
                     QStringLiteral("--drip-seconds"),
                     QString::number(options.dripSeconds),
                     QStringLiteral("--huge-bytes"),
                     QString::number(options.hugeBytes)};
    // The faults travel as one argument, {"stall", "drop"} as "stall,drop", so a fault cannot
    // itself contain a comma.
    if (!options.faults.isEmpty())
        args << QStringLiteral("--faults") << options.faults.join(QLatin1Char(','));
    if (!options.pin.isEmpty())
        args << QStringLiteral("--pin") << options.pin;
    if (options.onlyV2)
        args << QStringLiteral("--only-v2");
    if (options.refuseReplies)
        args << QStringLiteral("--refuse-replies");
    args << QStringLiteral("--daily-user-limit") << QString::number(options.dailyUserLimit)
         << QStringLiteral("--daily-user-remaining") << QString::number(options.dailyUserRemaining)
         << QStringLiteral("--daily-app-limit") << QString::number(options.dailyAppLimit)
         << QStringLiteral("--daily-app-remaining") << QString::number(options.dailyAppRemaining);
    args << QStringLiteral("--service") << options.service;
    args << QStringLiteral("--idle-seconds") << QString::number(options.idleSeconds);
    for (const QString &option : options.serviceOptions)
        args << QStringLiteral("--service-option") << option;
    // Error output goes straight to the test's own, which leaves standard output to the ready line
    // awaited below.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"), args);
    if (!m_process.waitForStarted(StartTimeoutMs))
        fail(QStringLiteral("could not start: ") + m_process.errorString());
    // It prints one line once it listens.
    while (!m_process.canReadLine()) {
        // A line may arrive in pieces, so the loop goes on until a whole one is there. The wait
        // also fails when the process exits early.
        if (!m_process.waitForReadyRead(StartTimeoutMs))
            fail(QStringLiteral("did not report ready"));
    }
    // The state file is read only after the ready line, since the ports are not known to be there
    // before it.
    const QJsonObject state = readJsonFile(m_dir.filePath(QStringLiteral("state.json")));
    m_port = state.value(QStringLiteral("port")).toInt();
    m_controlPort = state.value(QStringLiteral("control_port")).toInt();
    m_caFile = state.value(QStringLiteral("ca_file")).toString();
}

QString ApiStandin::host() const {
    return QStringLiteral("127.0.0.1:") + QString::number(m_port);
}

QString ApiStandin::recordFile() const {
    return m_dir.filePath(QStringLiteral("requests.jsonl"));
}

QJsonObject ApiStandin::connectionCounts() {
    return QJsonDocument::fromJson(control("GET", {}, "/connections")).object();
}

int ApiStandin::resetIdleConnections() {
    // An answer without a "reset" number counts as 0.
    return QJsonDocument::fromJson(control("POST", {}, "/reset-idle"))
        .object()
        .value(QStringLiteral("reset"))
        .toInt();
}

QByteArray ApiStandin::control(const QByteArray &method, const QByteArray &body,
                               const QByteArray &path) {
    return ControlPortRequest(m_controlPort, method, path, body);
}

QJsonObject ApiStandin::setDaily(const QJsonObject &changes) {
    return QJsonDocument::fromJson(
               control("POST", QJsonDocument(changes).toJson(QJsonDocument::Compact), "/daily"))
        .object();
}

void ApiStandin::queueFaults(const QStringList &faults) {
    // No path is given, so this goes to the default "/faults", as do clearing and listing; the
    // method alone tells the three apart.
    control("POST",
            QJsonDocument(QJsonArray::fromStringList(faults)).toJson(QJsonDocument::Compact));
}

void ApiStandin::clearFaults() {
    control("DELETE", {});
}

QStringList ApiStandin::pendingFaults() {
    QStringList faults;
    for (const QJsonValue &v : QJsonDocument::fromJson(control("GET", {})).array())
        faults << v.toString();
    return faults;
}

QList<QJsonObject> ApiStandin::requests() const {
    QFile file(recordFile());
    QList<QJsonObject> records;
    // A record file that cannot be opened counts as no requests rather than as an error.
    if (!file.open(QIODevice::ReadOnly))
        return records;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // The file holds one JSON object per line, so the line break at its end leaves an empty
        // last piece to skip.
        if (!line.trimmed().isEmpty())
            records << QJsonDocument::fromJson(line).object();
    }
    return records;
}

QString ApiStandin::pinFromAuthorizePage(const QString &url) const {
    static const QRegularExpression pin(QStringLiteral("<code id=\"oauth_pin\">([0-9]+)</code>"));
    // Without a match, captured(1) is empty, so a page that shows no PIN gives an empty string.
    return pin.match(openPage(url)).captured(1);
}

QString ApiStandin::openPage(const QString &url) const {
    QNetworkRequest request{QUrl(url)};
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(m_caFile));
    request.setSslConfiguration(tls);
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // get() returns at once and the reply finishes through the event loop, so connecting before
    // exec() cannot miss the signal.
    loop.exec();
    const QString page = QString::fromUtf8(reply->readAll());
    delete reply;
    return page;
}

QString ApiStandin::authorizedMainFormSection() {
    return QStringLiteral("[MainForm]\nAccessToken=") + AccessToken +
           QStringLiteral("\nAccessTokenSecret=") + EncryptText(AccessTokenSecret) +
           QLatin1Char('\n');
}

QString RecordHeader(const QJsonObject &record, const QString &name) {
    for (const QJsonValue &pair : record.value(QStringLiteral("headers")).toArray()) {
        const QJsonArray nameValue = pair.toArray();
        // Header names are compared without regard to case, so "authorization" finds
        // "Authorization". When a name occurs twice, the first value is returned.
        if (nameValue.at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return nameValue.at(1).toString();
    }
    return {};
}
