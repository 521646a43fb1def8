#include "programrun.h"

#include "common/cipher.h"
#include "support/apistandin.h"
#include "support/otheruser.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QThread>

#include <QDirIterator>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

// The condition is tried before the clock is read, so it runs at least once even with a time-out
// of 0. A failure can be reported some 50 ms late.
bool WaitUntil(const std::function<bool()> &condition, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

QString BinaryPath(const char *relative) {
    return QStringLiteral(ZENTREL_BINARY_DIR "/") + QString::fromLatin1(relative);
}

ProgramRun::ProgramRun(const ApiStandin *standin) : m_standin(standin) {
    QDir(m_dir.path()).mkpath(QStringLiteral("app/UpImages"));
    QDir(m_dir.path()).mkpath(QStringLiteral("run"));
}

// This body runs before m_dir removes the folder, so the processes are ended first. The pointers
// start() returned are invalid from here on.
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
    text += QStringLiteral("\n[Twitter]\nApi=1.1\n");
    f.write(text.toUtf8());
    f.close();
    giveAway(settingsPath());
}

void ProgramRun::writePictures(int count) {
    for (int n = 1; n <= count; ++n) {
        QImage image(16, 16, QImage::Format_RGB32);
        // QColor takes 0 to 255, so 20 * n gives a valid green up to n = 12 (240).
        image.fill(QColor(200, 20 * n, 40));
        const QString path =
            appDir() + QStringLiteral("/UpImages/Img%1.png").arg(n, 4, 10, QLatin1Char('0'));
        image.save(path);
        giveAway(path);
    }
}

void ProgramRun::runAsOtherUser() {
    m_otherUser = true;
    // QTemporaryDir makes its folder with mode 0700, which shuts out other users.
    chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    OtherUser::Give(m_dir.path());
    // The iterator does not return its own start folder, hence the separate Give() above.
    QDirIterator all(m_dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
    while (all.hasNext())
        OtherUser::Give(all.next());
}

void ProgramRun::giveAway(const QString &path) const {
    if (m_otherUser)
        OtherUser::Give(path);
}

QString ProgramRun::standardError(QProcess *process) {
    return QString::fromUtf8(process->readAllStandardError());
}

QPair<QString, QStringList> ProgramRun::command(const QString &program,
                                                const QStringList &arguments) const {
    if (!m_otherUser)
        return {program, arguments};
    return {QStringLiteral("setpriv"), OtherUser::Command(program, arguments)};
}

QProcess *ProgramRun::start(const QStringList &arguments) {
    auto *p = new QProcess;
    p->setProcessEnvironment(environment());
    p->setProcessChannelMode(m_captureStderr ? QProcess::SeparateChannels
                                             : QProcess::ForwardedErrorChannel);
    p->setStandardOutputFile(QProcess::nullDevice());
    if (m_descriptorLimit > 0) {
        const rlim_t limit = rlim_t(m_descriptorLimit);
        // Runs in the child between fork and exec, so the test keeps its own limit. The limit is
        // captured by value, and soft and hard limit are both set to it.
        p->setChildProcessModifier([limit] {
            const rlimit low{limit, limit};
            setrlimit(RLIMIT_NOFILE, &low);
        });
    }
    const auto [program, args] = command(BinaryPath("src/app/zentrel"), arguments);
    p->start(program, args);
    // processId() is 0 until the process runs, and kill() on 0 would signal the test's own process
    // group.
    p->waitForStarted();
    m_processes << p;
    return p;
}

bool ProgramRun::waitForSocket(int timeoutMs) const {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        // A new QFileInfo each round, since one object would cache its first answer.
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
    const auto [program, args] =
        command(BinaryPath("tools/vorlane-sim/vorlane-sim"),
                QStringList{QStringLiteral("--socket"), socketPath()} + commands);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        // No real exit code is negative, so callers comparing with 0 see the time-out as a
        // failure.
        return -1;
    }
    return p.exitCode();
}

// waitForFinished() returns false for a process that has already ended, so the state is looked at
// first.
bool ProgramRun::waitForEnd(QProcess *process, int timeoutMs) {
    return process->state() == QProcess::NotRunning || process->waitForFinished(timeoutMs);
}

QString ProgramRun::readAppFile(const QString &name) const {
    QFile f(appDir() + QLatin1Char('/') + name);
    // A missing file reads as empty text, which lets tests poll for a log that is yet to be
    // created.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}
