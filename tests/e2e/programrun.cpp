#include "programrun.h"

#include "common/cipher.h"
#include "support/apistandin.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>

#include <csignal>

QString BinaryPath(const char *relative) {
    return QStringLiteral(ZENTREL_BINARY_DIR "/") + QString::fromLatin1(relative);
}

ProgramRun::ProgramRun(const ApiStandin *standin) : m_standin(standin) {
    QDir(m_dir.path()).mkpath(QStringLiteral("app/UpImages"));
    QDir(m_dir.path()).mkpath(QStringLiteral("run"));
}

ProgramRun::~ProgramRun() {
    for (QProcess *p : m_processes) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
        delete p;
    }
}

QString ProgramRun::socketPath() const {
    return runtimeDir() + QStringLiteral("/zentrel/TMainForm.ZentrelForVorlane");
}

QProcessEnvironment ProgramRun::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZENTREL_APPDIR"), appDir());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (m_standin) {
        env.insert(QStringLiteral("ZENTREL_API_HOST"), m_standin->host());
        env.insert(QStringLiteral("ZENTREL_WEB_HOST"), m_standin->host());
        env.insert(QStringLiteral("ZENTREL_CA_FILE"), m_standin->caFile());
        env.insert(QStringLiteral("ZENTREL_CONSUMER_KEY"), ApiStandin::ConsumerKey);
        env.insert(QStringLiteral("ZENTREL_CONSUMER_SECRET"),
                   EncryptText(ApiStandin::ConsumerSecret));
    }
    return env;
}

void ProgramRun::writeAuthorizedSettings(const QStringList &contentsLines) {
    QFile f(settingsPath());
    f.open(QIODevice::WriteOnly);
    QString text = ApiStandin::authorizedMainFormSection() + QStringLiteral("\n[Contents]\n");
    for (const QString &line : contentsLines)
        text += line + QLatin1Char('\n');
    f.write(text.toUtf8());
}

void ProgramRun::writePictures(int count) {
    for (int n = 1; n <= count; ++n) {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(QColor(200, 20 * n, 40));
        image.save(appDir() +
                   QStringLiteral("/UpImages/Img%1.png").arg(n, 4, 10, QLatin1Char('0')));
    }
}

QProcess *ProgramRun::start(const QStringList &arguments) {
    auto *p = new QProcess;
    p->setProcessEnvironment(environment());
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->start(BinaryPath("src/app/zentrel"), arguments);
    p->waitForStarted();
    m_processes << p;
    return p;
}

bool ProgramRun::waitForSocket(int timeoutMs) const {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        if (QFileInfo(socketPath()).exists())
            return true;
        QThread::msleep(20);
    }
    return false;
}

int ProgramRun::sim(const QStringList &commands, int timeoutMs) const {
    QProcess p;
    p.setProcessEnvironment(environment());
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(BinaryPath("tools/vorlane-sim/vorlane-sim"),
            QStringList{QStringLiteral("--socket"), socketPath()} + commands);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitCode();
}

bool ProgramRun::waitForEnd(QProcess *process, int timeoutMs) {
    return process->state() == QProcess::NotRunning || process->waitForFinished(timeoutMs);
}

QString ProgramRun::readAppFile(const QString &name) const {
    QFile f(appDir() + QLatin1Char('/') + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}
