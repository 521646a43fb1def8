/*
 * Starts a Python script as a child process and learns from it where to connect: the script prints
 * a line once it is ready, and the state file then gives its two ports and its CA file. The
 * constructor completes all of this or throws, so the other methods can count on a control port.
 * Messages, faults and counters then travel as JSON through control().
 */
#include "support/p2pstandin.h"

#include "support/controlport.h"

#include <QFile>
#include <QJsonDocument>
#include <stdexcept>

namespace {

constexpr int StartTimeoutMs = 30000;

[[noreturn]] void fail(const QString &message) {
    throw std::runtime_error(("p2p-standin: " + message).toStdString());
}

} // namespace

// A throw in here skips the destructor below; a child already started is then killed by QProcess's
// own destructor, which runs before the folder is removed because m_dir is declared first.
P2PStandin::P2PStandin(const QString &certDir) {
    if (!m_dir.isValid())
        fail(QStringLiteral("no temporary folder"));
    const QString stateFile = m_dir.filePath(QStringLiteral("state.json"));
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(ZENTREL_P2P_STANDIN_SCRIPT), QStringLiteral("--state-file"),
                     stateFile, QStringLiteral("--cert-dir"),
                     certDir.isEmpty() ? m_dir.filePath(QStringLiteral("certs")) : certDir,
                     QStringLiteral("--stream-seconds"), QStringLiteral("10")});
    if (!m_process.waitForStarted(StartTimeoutMs))
        fail(QStringLiteral("could not start: ") + m_process.errorString());
    // A full line on standard output is the ready signal, so the state file must not be read
    // before it. The time-out applies to each wait, not to the whole loop.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(StartTimeoutMs))
            fail(QStringLiteral("did not report ready"));
    }
    QFile file(stateFile);
    if (!file.open(QIODevice::ReadOnly))
        fail(stateFile + QStringLiteral(": ") + file.errorString());
    const QJsonObject state = QJsonDocument::fromJson(file.readAll()).object();
    m_port = state.value(QStringLiteral("port")).toInt();
    m_controlPort = state.value(QStringLiteral("control_port")).toInt();
    m_caFile = state.value(QStringLiteral("ca_file")).toString();
}

P2PStandin::~P2PStandin() {
    EndStandinProcess(m_process);
}

QString P2PStandin::host() const {
    return QStringLiteral("127.0.0.1:") + QString::number(m_port);
}

QByteArray P2PStandin::control(const QByteArray &method, const QByteArray &path,
                               const QByteArray &body) {
    return ControlPortRequest(m_controlPort, method, path, body);
}

int P2PStandin::send(const QJsonArray &messages) {
    const QByteArray answer =
        control("POST", "/send", QJsonDocument(messages).toJson(QJsonDocument::Compact));
    // An answer that is not a JSON object counts as 0, the same as no client connected.
    return QJsonDocument::fromJson(answer).object().value(QStringLiteral("clients")).toInt();
}

void P2PStandin::addHistory(const QJsonArray &messages) {
    control("POST", "/history", QJsonDocument(messages).toJson(QJsonDocument::Compact));
}

void P2PStandin::fault(const QStringList &names) {
    control("POST", "/faults",
            QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact));
}

QJsonObject P2PStandin::state() {
    return QJsonDocument::fromJson(control("GET", "/state", {})).object();
}
