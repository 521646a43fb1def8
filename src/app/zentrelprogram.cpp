#include "app/zentrelprogram.h"

#include "app/appicon.h"
#include "options/displayform.h"
#include "options/optionsform.h"
#include "common/logfile.h"
#include "platform/runtimedir.h"

#include <QApplication>

namespace {

OptionsEnvironment optionsEnvironment(const ProgramEnvironment &env, TMainForm &mainForm) {
    OptionsEnvironment o = OptionsEnvironment::Production();
    o.currentAreaCode = [&mainForm] { return mainForm.Link().CurrentAreaCode(); };
    if (env.adjustOptions)
        env.adjustOptions(o);
    return o;
}

} // namespace

ZentrelProgram::ZentrelProgram(ProgramEnvironment env) : FEnv(std::move(env)) {}

ZentrelProgram::~ZentrelProgram() {
    // Reverse order of creation: the output example, the options window
    // (which writes its settings into the settings object), the main window
    // (which writes the settings object to its file).
    if (FOptionsForm)
        FOptionsForm->SetDisplayForm(nullptr);
    FDisplayForm.reset();
    if (FMainForm)
        FMainForm->SetOptionsForm(nullptr);
    FOptionsForm.reset();
    FMainForm.reset();
}

bool ZentrelProgram::Start(const QStringList &arguments) {
    const bool onlyInstance = arguments.isEmpty() || arguments.first().isEmpty();
    const QString runtimeDir = RuntimeDirPath();
    QString error;
    const bool privateDir = EnsurePrivateDir(runtimeDir, error);
    if (!privateDir) {
        WriteErrorLogQuietly(QStringLiteral("Zentrel.Startup"), error);
    } else {
        const auto outcome = FLock.Acquire(runtimeDir + QLatin1Char('/') + InstanceLock::FileName(),
                                           onlyInstance, error);
        if (outcome == InstanceLock::Outcome::OtherInstanceRunning)
            return false;
        if (outcome == InstanceLock::Outcome::Failed)
            WriteErrorLogQuietly(QStringLiteral("Zentrel.Startup"), error);
    }

    // Signals are caught before any window exists; the byte they leave in the
    // pipe is read once the message loop runs, when the main window is there.
    if (FEnv.handleSignals)
        FSignals = std::make_unique<SignalBridge>();

    MainFormEnvironment mainEnv;
    // A folder others could enter is no place for the message socket.
    if (privateDir)
        mainEnv.socketPath = runtimeDir + QLatin1Char('/') + MessageServer::SocketName();
    mainEnv.mappingNames = FEnv.mappingNames;
    mainEnv.splashMs = FEnv.splashMs;
    FMainForm = std::make_unique<TMainForm>(mainEnv);
    FOptionsForm = std::make_unique<TOptionsForm>(FMainForm->SettingsIni(),
                                                  optionsEnvironment(FEnv, *FMainForm));
    FMainForm->SetOptionsForm(FOptionsForm.get());
    FDisplayForm = std::make_unique<TDisplayForm>(FMainForm.get());
    FOptionsForm->SetDisplayForm(FDisplayForm.get());

    if (FSignals)
        QObject::connect(FSignals.get(), &SignalBridge::terminationRequested, FMainForm.get(),
                         &TMainForm::RequestClose);
    // exit() rather than quit(): quit() would first ask every window to close,
    // and the main window turns such a request into this very signal.
    QObject::connect(
        FMainForm.get(), &TMainForm::closeAccepted, qApp, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    FMainForm->show();
    return true;
}

int RunZentrel(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zentrel"));
    QApplication::setWindowIcon(AppIcon());
    QApplication::setQuitOnLastWindowClosed(false);

    ZentrelProgram program;
    if (!program.Start(app.arguments().mid(1)))
        return 0;
    return app.exec();
}
