#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

class ApiStandin;

// One Zentrel process with its own AppDir and runtime folder, pointed at an
// API stand-in, and the vorlane-sim runs that feed it.
class ProgramRun {
public:
    explicit ProgramRun(const ApiStandin *standin = nullptr);
    ~ProgramRun();

    QString appDir() const { return m_dir.filePath(QStringLiteral("app")); }
    QString runtimeDir() const { return m_dir.filePath(QStringLiteral("run")); }
    QString socketPath() const;
    QString settingsPath() const { return appDir() + QStringLiteral("/Zentrel.ini"); }

    // A settings file holding the stand-in's token pair, plus extra lines of [Contents].
    void writeAuthorizedSettings(const QStringList &contentsLines = {});
    // Pictures Img0001.png .. Img000n.png in UpImages.
    void writePictures(int count);

    // Starts zentrel (more than one may run); the first waits for its socket.
    QProcess *start(const QStringList &arguments = {});
    bool waitForSocket(int timeoutMs = 10000) const;
    // Runs vorlane-sim with these commands and waits for it to end.
    int sim(const QStringList &commands, int timeoutMs = 30000) const;

    // Waits until the process has ended; false on time-out.
    static bool waitForEnd(QProcess *process, int timeoutMs = 15000);

    QString readAppFile(const QString &name) const;
    QProcessEnvironment environment() const;

private:
    QTemporaryDir m_dir;
    const ApiStandin *m_standin;
    QList<QProcess *> m_processes;
};

QString BinaryPath(const char *relative);
