#include "app/mainform.h"

#include "app/appicon.h"
#include "common/appdir.h"
#include "common/error.h"
#include "common/logfile.h"
#include "options/optionsform.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>

namespace {
constexpr int CloseRetryMs = 50;
}

TMainForm::TMainForm(MainFormEnvironment env, QWidget *parent) : QWidget(parent) {
    // FormCreate: the process-wide values first, so that the options window
    // finds them when it loads its settings.
    SetAppDir(AppDir());
    FSettingsIni = std::make_unique<IniFile>(AppFilePath(QStringLiteral("Zentrel.ini")));
    auto list = std::make_unique<TMMFileStringList>(false, false, env.mappingNames);
    FLink = std::make_unique<TVorlaneLink>(
        *this,
        [this](const QString &line) {
            if (FOptions)
                FOptions->EnqueueRecord(line);
        },
        std::move(list));
    TheFirst = true;

    buildSplash();
    buildTray();
    listen(env.socketPath);

    Timer1.setSingleShot(false);
    Timer1.setInterval(env.splashMs);
    connect(&Timer1, &QTimer::timeout, this, &TMainForm::Timer1Timer);
    Timer1.start();

    FCloseRetry.setInterval(CloseRetryMs);
    connect(&FCloseRetry, &QTimer::timeout, this, &TMainForm::RequestClose);
}

TMainForm::~TMainForm() {
    // FormDestroy: close the shared list, then write the settings that the
    // options window has put back into the settings object.
    try {
        FServer.Close();
        FLink->StopAccepting();
        FLink->ReleaseList();
        if (FSettingsIni)
            FSettingsIni->UpdateFile();
    } catch (const std::exception &e) {
        WriteErrorLogQuietly(QStringLiteral("TMainForm.FormDestroy"), ExceptionMessage(e));
    }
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

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, 48, 48);
    Image1->setPixmap(AppIcon().pixmap(48, 48));

    Label1 = new QLabel(QStringLiteral("Zentrel for Vorlane"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = base;
    bold.setBold(true);
    bold.setPixelSize(13);
    Label1->setFont(bold);
    Label1->move(62, 41);
    Label1->adjustSize();

    Label2 = new QLabel(QStringLiteral("緊急地震速報をTwitterへ"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(62, 22);
    Label2->adjustSize();

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TMainForm::buildTray() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *n1 = PopupMenu1->addAction(QStringLiteral("設定"));
    n1->setObjectName(QStringLiteral("N1"));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N2"));
    QAction *n3 = PopupMenu1->addAction(QStringLiteral("終了"));
    n3->setObjectName(QStringLiteral("N3"));
    connect(n1, &QAction::triggered, this, &TMainForm::N1Click);
    connect(n3, &QAction::triggered, this, &TMainForm::N3Click);

    // Without a tray (a bare X server, the offscreen platform) the program
    // still runs and answers Vorlane's messages.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    TrayIcon1 = new QSystemTrayIcon(AppIcon(), this);
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setToolTip(QStringLiteral("Zentrel for Vorlane"));
    TrayIcon1->setContextMenu(PopupMenu1);
    connect(TrayIcon1, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    ShowOptionsWindow();
            });
    connect(TrayIcon1, &QSystemTrayIcon::messageClicked, this, &TMainForm::ShowOptionsWindow);
}

void TMainForm::listen(const QString &socketPath) {
    if (socketPath.isEmpty())
        return;
    connect(&FServer, &MessageServer::messageReceived, this,
            [this](const LinkFrame &frame) { FLink->HandleMessage(frame); });
    QString error;
    if (!FServer.Listen(socketPath, error))
        WriteErrorLogQuietly(QStringLiteral("TMainForm.FormCreate"), error);
}

void TMainForm::SetOptionsForm(TOptionsForm *options) {
    FOptions = options;
}

void TMainForm::Timer1Timer() {
    GoToTray();
}

void TMainForm::GoToTray() {
    Timer1.stop();
    hide();
    setWindowState(windowState() | Qt::WindowMinimized);
    if (TrayIcon1)
        TrayIcon1->show();
    if (TheFirst) {
        TheFirst = false;
        emit balloonRequested();
        if (TrayIcon1)
            TrayIcon1->showMessage(QStringLiteral("Zentrel"), QStringLiteral("for Vorlane"),
                                   QSystemTrayIcon::Information);
    }
}

void TMainForm::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && isVisible())
        GoToTray();
}

void TMainForm::N1Click() {
    ShowOptionsWindow();
}

void TMainForm::N3Click() {
    RequestClose();
}

void TMainForm::RequestClose() {
    if (FClosing)
        return;
    if (FOptions && FOptions->TwitterBusy()) {
        if (!FCloseRetry.isActive())
            FCloseRetry.start();
        return;
    }
    FCloseRetry.stop();
    finishClose();
}

void TMainForm::finishClose() {
    FClosing = true;
    // From here on nothing new reaches the queue or the windows.
    FLink->StopAccepting();
    FServer.Close();
    emit closeAccepted();
}

void TMainForm::closeEvent(QCloseEvent *event) {
    // The window manager's close (Alt+F4 on the splash) ends the program too.
    event->ignore();
    RequestClose();
}

void TMainForm::OutputMemo(const QString &text) {
    if (FOptions)
        FOptions->OutputMemo(text);
}

void TMainForm::AddMemoLine(const QString &text) {
    if (FOptions)
        FOptions->AddMemoLine(text);
}

void TMainForm::ShowOptionsWindow() {
    if (FOptions)
        FOptions->ShowOptions();
}

void TMainForm::CloseMainWindow() {
    RequestClose();
}

TVorlanePopupSet TMainForm::VorlanePopupSet() const {
    return FOptions ? FOptions->VorlanePopupSet() : TVorlanePopupSet{};
}

void TMainForm::SetVorlanePopupSet(const TVorlanePopupSet &set) {
    if (FOptions)
        FOptions->SetVorlanePopupSet(set);
}

bool TMainForm::VorlanePopupSelected() const {
    return FOptions && FOptions->VorlanePopupSelected();
}

void TMainForm::SetVorlanePopupCondition() {
    if (FOptions)
        FOptions->SetVorlanePopupCondition();
}
