#include "app/zentrelprogram.h"

#include "app/appicon.h"
#include "app/userreport.h"
#include "app/zentrelcore.h"
#include "common/cipher.h"
#include "common/logfile.h"
#include "common/logplaces.h"
#include "common/userfolders.h"
#include "options/displayform.h"
#include "options/optionsform.h"
#include "options/uifont.h"
#include "platform/runtimedir.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace {

CoreEnvironment coreEnvironment(const ProgramEnvironment &env, TMainForm &mainForm) {
    CoreEnvironment c = CoreEnvironment::production();
    c.currentAreaCode = [&mainForm] { return mainForm.link().currentAreaCode(); };
    if (env.adjustCore)
        env.adjustCore(c);
    return c;
}

void ShowCipherFailure(const QString &message) {
    QMessageBox::warning(nullptr, QStringLiteral("Zentrel"), message);
}

void WriteCipherFailureToStderr(const QString &message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

} // namespace

ZentrelProgram::ZentrelProgram(ProgramEnvironment env) : m_env(std::move(env)) {}

ZentrelProgram::~ZentrelProgram() {
    end();
}

bool ZentrelProgram::end() {
    // Reverse order of creation: the output example; the posts under way,
    // whose reports still reach the options window; the settings, with what
    // the options window still holds, into the settings object; the options
    // window; the main window, which writes the settings object to its file;
    // the core.
    if (m_optionsForm)
        m_optionsForm->setDisplayForm(nullptr);
    m_displayForm.reset();
    if (m_mainForm)
        m_mainForm->setOptionsForm(nullptr);
    if (m_core) {
        m_core->shutDown();
        m_core->settings().WriteIni();
    }
    m_optionsForm.reset();
    SetCipherReporter(WriteCipherFailureToStderr);
    const bool written = !m_mainForm || m_mainForm->FormDestroy().written;
    if (m_mainForm)
        m_mainForm->setCore(nullptr);
    m_core.reset();
    m_mainForm.reset();
    return written;
}

bool ZentrelProgram::refuse(const QString &reason) {
    m_refusal = reason;
    return false;
}

bool ZentrelProgram::start(const QStringList &arguments) {
    const bool onlyInstance = arguments.isEmpty() || arguments.first().isEmpty();
    const QString runtimeDir = RuntimeDirPath();
    QString error;
    // A folder others could enter is no place for the message socket.
    if (!EnsurePrivateDir(runtimeDir, error))
        return refuse(error);
    const auto outcome = m_lock.acquire(runtimeDir + QLatin1Char('/') + InstanceLock::fileName(),
                                        onlyInstance, error);
    if (outcome == InstanceLock::Outcome::OtherInstanceRunning)
        return false;
    if (outcome == InstanceLock::Outcome::Failed)
        return refuse(error);
    const QString socketPath = runtimeDir + QLatin1Char('/') + MessageServer::socketName();
    if (!MessageServer::checkPlace(socketPath, error))
        return refuse(error);

    // Signals are caught before any window exists; the byte they leave in the
    // pipe is read once the message loop runs, when the main window is there.
    if (m_env.handleSignals)
        m_signals = std::make_unique<SignalBridge>();

    MainFormEnvironment mainEnv;
    mainEnv.socketPath = socketPath;
    mainEnv.mappingNames = m_env.mappingNames;
    mainEnv.splashMs = m_env.splashMs;
    mainEnv.trayAvailable = m_env.trayAvailable;
    // A setting that cannot be deciphered is shown to the user.
    SetCipherReporter(ShowCipherFailure);
    m_mainForm = std::make_unique<TMainForm>(mainEnv);
    m_core = std::make_unique<ZentrelCore>(m_mainForm->SettingsIni(),
                                           coreEnvironment(m_env, *m_mainForm));
    m_mainForm->setCore(m_core.get());
    m_optionsForm =
        std::make_unique<TOptionsForm>(m_core->optionsParts(), OptionsEnvironment::production());
    QObject::connect(m_core.get(), &ZentrelCore::twitterReport, m_optionsForm.get(),
                     &TOptionsForm::MessageCallBack);
    m_mainForm->setOptionsForm(m_optionsForm.get());
    m_displayForm = std::make_unique<TDisplayForm>(m_mainForm.get());
    m_optionsForm->setDisplayForm(m_displayForm.get());

    if (m_signals)
        QObject::connect(m_signals.get(), &SignalBridge::terminationRequested, m_mainForm.get(),
                         &TMainForm::requestClose);
    // exit() rather than quit(): quit() would first ask every window to close,
    // and the main window turns such a request into this very signal.
    QObject::connect(
        m_mainForm.get(), &TMainForm::closeAccepted, qApp, [] { QCoreApplication::exit(0); },
        Qt::QueuedConnection);
    m_mainForm->show();
    return true;
}

int RunZentrel(int argc, char **argv) {
    QApplication app(argc, argv);
    QString folderError;
    // No log can take this: the log folder may be the one that failed.
    if (!SettleUserFolders(folderError))
        std::fprintf(stderr, "zentrel: %s\n", folderError.toLocal8Bit().constData());
    QApplication::setApplicationName(QStringLiteral("Zentrel"));
    QApplication::setWindowIcon(AppIcon());
    UseUiFont();
    QApplication::setQuitOnLastWindowClosed(false);

    ZentrelProgram program;
    if (!program.start(app.arguments().mid(1))) {
        if (program.refusal().isEmpty())
            return 0;
        ReportStartRefused(program.refusal());
        return ExitStartRefused;
    }
    const int status = app.exec();
    const bool settingsWritten = program.end();
    if (status != 0)
        return status;
    return settingsWritten ? 0 : ExitSettingsNotWritten;
}
