#include "app/mainform.h"

#include "app/appicon.h"
#include "app/userreport.h"
#include "app/zentrelcore.h"
#include "common/appdir.h"
#include "common/error.h"
#include "common/logfile.h"
#include "common/logplaces.h"
#include "common/userfolders.h"
#include "options/optionsform.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>

namespace {
constexpr int CloseRetryMs = 50;
constexpr int WindowModeHeight = 86; // the splash and a line of help beneath
} // namespace

TMainForm::TMainForm(MainFormEnvironment env, QWidget *parent)
    : QWidget(parent), m_trayAvailable(std::move(env.trayAvailable)) {
    if (!m_trayAvailable)
        m_trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    // FormCreate: the process-wide values first, so that the options window
    // finds them when it loads its settings.
    SetAppDir(AppDir());
    m_settingsIni = std::make_unique<IniFile>(CurrentUserFolders().settingsFile());
    if (!m_settingsIni->loadProblem().isEmpty())
        ReportToUser(LogPlace::MainFormCreate,
                     LogMessage::SettingsNotRead.arg(m_settingsIni->loadProblem(),
                                                     m_settingsIni->writeFileName()));
    auto list = std::make_unique<TMMFileStringList>(false, false, env.mappingNames);
    m_link = std::make_unique<VorlaneLink>(
        *this,
        [this](const QString &line) {
            if (m_core)
                m_core->enqueueRecord(line);
        },
        std::move(list));
    TheFirst = true;

    buildSplash();
    buildTray();
    listen(env.socketPath);

    m_splashTimer.setSingleShot(false);
    m_splashTimer.setInterval(env.splashMs);
    connect(&m_splashTimer, &QTimer::timeout, this, &TMainForm::onSplashTimer);
    m_splashTimer.start();

    m_closeRetry.setInterval(CloseRetryMs);
    connect(&m_closeRetry, &QTimer::timeout, this, &TMainForm::requestClose);
}

TMainForm::~TMainForm() {
    FormDestroy();
}

// Close the shared list, then write the settings that the program has put
// back into the settings object.
TMainForm::SettingsWrite TMainForm::FormDestroy() {
    if (m_destroyed)
        return m_settingsWrite;
    m_destroyed = true;
    try {
        m_server.close();
        m_link->stopAccepting();
        m_link->releaseList();
    } catch (const std::exception &e) {
        WriteErrorLogQuietly(LogPlace::MainFormDestroy, ExceptionMessage(e));
    }
    m_settingsWrite.fileName = m_settingsIni->writeFileName();
    try {
        m_settingsIni->updateFile();
        m_settingsWrite.written = true;
    } catch (const std::exception &e) {
        ReportToUser(LogPlace::MainFormDestroy,
                     LogMessage::SettingsNotWritten.arg(ExceptionMessage(e)));
        return m_settingsWrite;
    }
    if (m_settingsWrite.fileName != m_settingsIni->fileName())
        ReportToUser(LogPlace::MainFormDestroy,
                     LogMessage::SettingsWrittenBeside.arg(m_settingsWrite.fileName,
                                                           m_settingsIni->fileName()));
    return m_settingsWrite;
}

void TMainForm::buildSplash() {
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(QStringLiteral("ZentrelForVorlane"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(202, 65);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    QFont base(QStringLiteral("Tahoma"));
    base.setPixelSize(11);
    setFont(base);

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("Image1"));
    m_icon->setGeometry(8, 8, 48, 48);
    m_icon->setPixmap(AppIcon().pixmap(48, 48));

    m_titleLabel = new QLabel(QStringLiteral("Zentrel for Vorlane"), this);
    m_titleLabel->setObjectName(QStringLiteral("Label1"));
    QFont bold = base;
    bold.setBold(true);
    bold.setPixelSize(13);
    m_titleLabel->setFont(bold);
    m_titleLabel->move(62, 41);
    m_titleLabel->adjustSize();

    m_taglineLabel = new QLabel(QStringLiteral("緊急地震速報をTwitterへ"), this);
    m_taglineLabel->setObjectName(QStringLiteral("Label2"));
    m_taglineLabel->move(62, 22);
    m_taglineLabel->adjustSize();

    // Shown only when the window stays because there is no tray.
    m_hintLabel = new QLabel(QStringLiteral("ダブルクリック: 設定　右クリック: メニュー"), this);
    m_hintLabel->setObjectName(QStringLiteral("HintLabel"));
    m_hintLabel->move(8, 64);
    m_hintLabel->adjustSize();
    m_hintLabel->hide();

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TMainForm::buildTray() {
    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *settingsItem = m_trayMenu->addAction(QStringLiteral("設定"));
    settingsItem->setObjectName(QStringLiteral("N1"));
    m_trayMenu->addSeparator()->setObjectName(QStringLiteral("N2"));
    QAction *exitItem = m_trayMenu->addAction(QStringLiteral("終了"));
    exitItem->setObjectName(QStringLiteral("N3"));
    connect(settingsItem, &QAction::triggered, this, &TMainForm::onSettingsItem);
    connect(exitItem, &QAction::triggered, this, &TMainForm::onExitItem);

    // The same menu on the window itself, for desktops without a tray.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_trayMenu->popup(mapToGlobal(pos)); });

    // Created even without a tray (a bare X server, GNOME without an
    // extension, the offscreen platform): Qt puts a shown icon into a tray
    // that appears later.
    m_trayIcon = new QSystemTrayIcon(AppIcon(), this);
    m_trayIcon->setObjectName(QStringLiteral("TrayIcon1"));
    m_trayIcon->setToolTip(QStringLiteral("Zentrel for Vorlane"));
    m_trayIcon->setContextMenu(m_trayMenu);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    showOptionsWindow();
            });
    connect(m_trayIcon, &QSystemTrayIcon::messageClicked, this, &TMainForm::showOptionsWindow);
}

void TMainForm::listen(const QString &socketPath) {
    if (socketPath.isEmpty())
        return;
    connect(&m_server, &MessageServer::messageReceived, this,
            [this](const LinkFrame &frame) { m_link->handleMessage(frame); });
    // A socket that cannot be taken (a second instance started with an
    // argument) is logged once, by the server, under "MessageServer.Listen".
    QString error;
    m_server.listen(socketPath, error);
}

void TMainForm::setCore(ZentrelCore *core) {
    m_core = core;
}

void TMainForm::setOptionsForm(TOptionsForm *options) {
    m_options = options;
}

void TMainForm::onSplashTimer() {
    if (m_trayAvailable())
        goToTray();
    else
        stayAsWindow();
}

void TMainForm::goToTray() {
    m_splashTimer.stop();
    hide();
    setWindowState(windowState() | Qt::WindowMinimized);
    m_trayIcon->show();
    if (TheFirst) {
        TheFirst = false;
        emit balloonRequested();
        m_trayIcon->showMessage(QStringLiteral("Zentrel"), QStringLiteral("for Vorlane"),
                                QSystemTrayIcon::Information);
    }
}

void TMainForm::stayAsWindow() {
    m_splashTimer.stop();
    if (m_windowMode)
        return;
    m_windowMode = true;
    // Hidden in a tray nobody shows, the program could never be reached again:
    // a normal window instead, which the user can move, minimise and close.
    setWindowFlags(Qt::Window);
    setFixedSize(qMax(width(), m_hintLabel->geometry().right() + 9), WindowModeHeight);
    m_hintLabel->show();
    show();
    m_trayIcon->show();
    writeNoTrayInfo();
}

void TMainForm::writeNoTrayInfo() {
    try {
        WriteInfoLog(LogPlace::MainFormNoTray, LogMessage::NoTray);
    } catch (const std::exception &e) {
        WriteErrorLogQuietly(LogPlace::MainFormNoTray, ExceptionMessage(e));
    }
}

void TMainForm::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Minimised without a tray, the window stays in the task bar.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && isVisible() &&
        m_trayAvailable())
        goToTray();
}

void TMainForm::mouseDoubleClickEvent(QMouseEvent *event) {
    QWidget::mouseDoubleClickEvent(event);
    showOptionsWindow();
}

void TMainForm::onSettingsItem() {
    showOptionsWindow();
}

void TMainForm::onExitItem() {
    requestClose();
}

void TMainForm::requestClose() {
    if (m_closing)
        return;
    // Nothing more is posted: what waits is dropped, a wait for a service's
    // rate limit ends, and only a request on the wire is waited for.
    if (m_core)
        m_core->stopPosting();
    if (m_core && m_core->busy()) {
        if (!m_closeRetry.isActive())
            m_closeRetry.start();
        return;
    }
    m_closeRetry.stop();
    finishClose();
}

void TMainForm::finishClose() {
    m_closing = true;
    // From here on nothing new reaches the queue or the windows.
    m_link->stopAccepting();
    m_server.close();
    emit closeAccepted();
}

void TMainForm::closeEvent(QCloseEvent *event) {
    // The window manager's close (Alt+F4 on the splash) ends the program too.
    event->ignore();
    requestClose();
}

void TMainForm::OutputMemo(const QString &text) {
    if (m_options)
        m_options->OutputMemo(text);
}

void TMainForm::addMemoLine(const QString &text) {
    if (m_options)
        m_options->addMemoLine(text);
}

void TMainForm::showOptionsWindow() {
    if (m_options)
        m_options->showOptions();
}

void TMainForm::closeMainWindow() {
    requestClose();
}

VorlanePopupSet TMainForm::vorlanePopupSet() const {
    return m_core ? m_core->settings().vorlanePopupSet() : VorlanePopupSet{};
}

void TMainForm::setVorlanePopupSet(const VorlanePopupSet &set) {
    if (m_core)
        m_core->settings().setVorlanePopupSet(set);
}

bool TMainForm::vorlanePopupSelected() const {
    return m_core && m_core->settings().settings().options.useVorlaneCondition;
}

void TMainForm::SetVorlanePopupCondition() {
    if (m_options)
        m_options->SetVorlanePopupCondition();
}
