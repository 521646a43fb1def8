#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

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

    // Runs zentrel and vorlane-sim as the other user of support/otheruser.h,
    // the owner of the folders from now on (only when OtherUser::Available()).
    void runAsOtherUser();
    bool runsAsOtherUser() const { return m_otherUser; }
    // Gives a file made by the test to that user, when zentrel runs as it.
    void giveAway(const QString &path) const;
    // The descriptor limit zentrel starts with (0: as inherited).
    void setDescriptorLimit(int limit) { m_descriptorLimit = limit; }
    // Keeps zentrel's standard error for standardError() instead of showing it.
    void captureStandardError() { m_captureStderr = true; }
    static QString standardError(QProcess *process);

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
    // The program and arguments that run program as the chosen user.
    QPair<QString, QStringList> command(const QString &program, const QStringList &arguments) const;

    QTemporaryDir m_dir;
    const ApiStandin *m_standin;
    QList<QProcess *> m_processes;
    bool m_otherUser = false;
    int m_descriptorLimit = 0;
    bool m_captureStderr = false;
};

QString BinaryPath(const char *relative);

// Polls condition until it holds or timeoutMs have passed; whether it holds.
bool WaitUntil(const std::function<bool()> &condition, int timeoutMs);
