#pragma once

#include "app/coreenvironment.h"
#include "app/mainform.h"
#include "app/signalbridge.h"
#include "options/optionsenvironment.h"
#include "platform/instancelock.h"

#include <QStringList>
#include <functional>
#include <memory>

class TOptionsForm;
class TDisplayForm;
class ZentrelCore;

// What varies between the real program and a test that runs the whole
// program inside its own process.
struct ProgramEnvironment {
    MappingNames mappingNames;
    int splashMs = 3000;
    std::function<bool()> trayAvailable; // empty: ask the desktop
    bool handleSignals = true;
    // Tests adjust what the core gets (clock, hosts, time-outs).
    std::function<void(CoreEnvironment &)> adjustCore;
};

// Exit statuses other than 0.
constexpr int ExitStartRefused = 2;       // something not ours is in the way (see refusal())
constexpr int ExitSettingsNotWritten = 3; // the settings could not be written at the end

// The whole program: the single-instance check, the main window with the
// link to Vorlane, the core (settings, Twitter client, posting engine and
// destinations), the options window and the output-example window as views
// of it, created in this order and destroyed in reverse, and the signals
// that end it. The one place where they are connected: Vorlane's record
// lines go to the core's engine, the settings to the engine and the
// destinations, the reports to the options window.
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

    // Ends the posts under way, puts the settings into the settings object and
    // destroys the windows in reverse order; the main window writes the
    // settings. True when they were written. Runs once; the destructor calls
    // it when nobody did.
    bool end();

    TMainForm *mainForm() const { return m_mainForm.get(); }
    ZentrelCore *core() const { return m_core.get(); }
    TOptionsForm *optionsForm() const { return m_optionsForm.get(); }
    TDisplayForm *displayForm() const { return m_displayForm.get(); }

private:
    bool refuse(const QString &reason);

    ProgramEnvironment m_env;
    QString m_refusal;
    InstanceLock m_lock;
    std::unique_ptr<SignalBridge> m_signals;
    std::unique_ptr<TMainForm> m_mainForm;
    std::unique_ptr<ZentrelCore> m_core;
    std::unique_ptr<TOptionsForm> m_optionsForm;
    std::unique_ptr<TDisplayForm> m_displayForm;
};

// main(): the command line (--help and --version need no display), the
// folders, the application object, the program, the message loop.
int RunZentrel(int argc, char **argv);
