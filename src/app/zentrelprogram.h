#pragma once

#include "app/mainform.h"
#include "app/signalbridge.h"
#include "platform/instancelock.h"

#include "options/optionsenvironment.h"

#include <QStringList>
#include <functional>
#include <memory>

class TOptionsForm;
class TDisplayForm;

// What varies between the real program and a test that runs the whole
// program inside its own process.
struct ProgramEnvironment {
    MappingNames mappingNames;
    int splashMs = 3000;
    std::function<bool()> trayAvailable; // empty: ask the desktop
    bool handleSignals = true;
    // Tests adjust what the options window gets (clock, hosts, time-outs).
    std::function<void(OptionsEnvironment &)> adjustOptions;
};

// Exit statuses other than 0.
constexpr int ExitStartRefused = 2;       // something not ours is in the way (see refusal())
constexpr int ExitSettingsNotWritten = 3; // the settings could not be written at the end

// The whole program: the single-instance check, the three windows created
// in order (main window, options window, output-example window) and
// destroyed in reverse, the link to Vorlane and the signals that end it.
class ZentrelProgram {
public:
    explicit ZentrelProgram(ProgramEnvironment env = {});
    ~ZentrelProgram();

    // False when another instance runs and this start had no argument: the
    // caller then ends at once, silently. False too, with refusal() saying
    // why, when the runtime folder, the lock file or the socket's place holds
    // something that is not ours: running on without the link to Vorlane
    // would fail the user unseen. arguments: without the program name.
    bool start(const QStringList &arguments);
    QString refusal() const { return m_refusal; }

    // Destroys the windows in reverse order; the main window writes the
    // settings. True when they were written. Runs once; the destructor calls
    // it when nobody did.
    bool end();

    TMainForm *mainForm() const { return m_mainForm.get(); }
    TOptionsForm *optionsForm() const { return m_optionsForm.get(); }
    TDisplayForm *displayForm() const { return m_displayForm.get(); }

private:
    bool refuse(const QString &reason);

    ProgramEnvironment m_env;
    QString m_refusal;
    InstanceLock m_lock;
    std::unique_ptr<SignalBridge> m_signals;
    std::unique_ptr<TMainForm> m_mainForm;
    std::unique_ptr<TOptionsForm> m_optionsForm;
    std::unique_ptr<TDisplayForm> m_displayForm;
};

// main(): the command line (--help and --version need no display), the
// folders, the application object, the program, the message loop.
int RunZentrel(int argc, char **argv);
