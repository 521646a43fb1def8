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
    TMMFNames mappingNames;
    int splashMs = 3000;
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
    bool Start(const QStringList &arguments);

    TMainForm *MainForm() const { return FMainForm.get(); }
    TOptionsForm *OptionsForm() const { return FOptionsForm.get(); }
    TDisplayForm *DisplayForm() const { return FDisplayForm.get(); }

private:
    ProgramEnvironment FEnv;
    InstanceLock FLock;
    std::unique_ptr<SignalBridge> FSignals;
    std::unique_ptr<TMainForm> FMainForm;
    std::unique_ptr<TOptionsForm> FOptionsForm;
    std::unique_ptr<TDisplayForm> FDisplayForm;
};

// main(): the application object, the program, the message loop.
int RunZentrel(int argc, char **argv);
