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

// The whole program: the single-instance check, the three windows created
// in order (main window, options window, output-example window) and
// destroyed in reverse, the link to Vorlane and the signals that end it.
class ZentrelProgram {
public:
    explicit ZentrelProgram(ProgramEnvironment env = {});
    ~ZentrelProgram();

    // False when another instance runs and this start had no argument: the
    // caller then ends at once, silently. arguments: without the program name.
    bool start(const QStringList &arguments);

    TMainForm *mainForm() const { return m_mainForm.get(); }
    TOptionsForm *optionsForm() const { return m_optionsForm.get(); }
    TDisplayForm *displayForm() const { return m_displayForm.get(); }

private:
    ProgramEnvironment m_env;
    InstanceLock m_lock;
    std::unique_ptr<SignalBridge> m_signals;
    std::unique_ptr<TMainForm> m_mainForm;
    std::unique_ptr<TOptionsForm> m_optionsForm;
    std::unique_ptr<TDisplayForm> m_displayForm;
};

// main(): the command line (--help and --version need no display), the
// folders, the application object, the program, the message loop.
int RunZentrel(int argc, char **argv);
