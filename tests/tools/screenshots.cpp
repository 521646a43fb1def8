// Renders the nine pages of the options window and the output-example window
// to PNG files, for the README and for review: screenshots <folder>.
#include "app/zentrelcore.h"
#include "common/appdir.h"
#include "common/cipher.h"
#include "common/clock.h"
#include "common/processsetup.h"
#include "common/userfolders.h"
#include "options/displayform.h"
#include "options/feedpage.h"
#include "options/optionsform.h"
#include "options/panellines.h"
#include "options/uifont.h"
#include "platform/inifile.h"
#include "support/controlnames.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

namespace {

bool save(QWidget *widget, const QString &path) {
    const bool ok = widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// The example window is modal: grab it once it is up, then press "OK".
bool saveOutputExample(TOptionsForm &form, TDisplayForm &display, const QString &path) {
    bool ok = false;
    QTimer whileOpen;
    whileOpen.setSingleShot(true);
    QObject::connect(&whileOpen, &QTimer::timeout, [&] {
        ok = save(&display, path);
        display.findChild<QPushButton *>(Control::ExampleOk)->click();
    });
    whileOpen.start(0);
    form.findChild<QPushButton *>(Control::EEWExample)->click();
    return ok;
}

} // namespace

int main(int argc, char **argv) {
    PrepareProcess();
    QApplication app(argc, argv);
    UseUiFont();
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    // The folders of an installed copy, in a home that does not exist here:
    // nothing is written there, so the page "ログ" and the pictures show
    // stable paths. CMake gives the platform's own (ZENTREL_SHOT_*).
    SetAppDir(QStringLiteral(ZENTREL_SHOT_PROGRAM_DIR));
    FixUserFolders(UserFolders{false, QStringLiteral(ZENTREL_SHOT_SETTINGS_DIR),
                               QStringLiteral(ZENTREL_SHOT_LOG_DIR),
                               QStringLiteral(ZENTREL_SHOT_DATA_DIR)});
    QTemporaryDir settingsDir;

    // After the waves of the sample report have arrived, as the example shows it.
    FixedClock clock(QDateTime(QDate(2014, 4, 13), QTime(22, 55, 0)));
    IniFile settings(settingsDir.filePath(QStringLiteral("Zentrel.ini")));
    // Two accounts connected on the page "投稿先", one not yet.
    const QString token = EncryptText(QStringLiteral("example-token"));
    settings.writeBool(QStringLiteral("Mastodon"), QStringLiteral("Enabled"), true);
    settings.writeString(QStringLiteral("Mastodon"), QStringLiteral("Host"),
                         QStringLiteral("mastodon.example"));
    settings.writeString(QStringLiteral("Mastodon"), QStringLiteral("AccessToken"), token);
    settings.writeString(QStringLiteral("Mastodon"), QStringLiteral("Account"),
                         QStringLiteral("@zentrel"));
    settings.writeBool(QStringLiteral("Misskey"), QStringLiteral("Enabled"), true);
    settings.writeString(QStringLiteral("Misskey"), QStringLiteral("Host"),
                         QStringLiteral("misskey.example"));
    settings.writeString(QStringLiteral("Misskey"), QStringLiteral("AccessToken"), token);
    settings.writeString(QStringLiteral("Misskey"), QStringLiteral("Account"),
                         QStringLiteral("@zentrel"));
    CoreEnvironment coreEnv;
    coreEnv.clock = &clock;
    ZentrelCore core(&settings, coreEnv);
    OptionsEnvironment env;
    env.clock = &clock;
    env.autostartFile = QStringLiteral(ZENTREL_SHOT_AUTOSTART);
    TOptionsForm form(core.optionsParts(), env);
    TDisplayForm display(&form);
    form.setDisplayForm(&display);
    form.OutputMemo(QStringLiteral("Show"));
    form.addMemoLine(ReportPanelLine(clock.now(), QStringLiteral("Info: PostTweet/Media"),
                                     QStringLiteral("OK")));
    // The feed as it looks when on and connected. Its box is ticked only
    // while its page is shown and grabbed; ticked from code, it stays out of
    // the settings (only a click stores the page), so nothing connects
    // anywhere. Ticked before the page is first drawn, so that a style that
    // animates the change (Windows') draws it ticked at once.
    auto *feed = form.findChild<FeedPage *>();
    feed->setStatusSource([] { return QStringLiteral("接続中"); });
    form.show();

    const QStringList names = {QStringLiteral("1-userinfo"),     QStringLiteral("2-eew"),
                               QStringLiteral("3-conditions"),   QStringLiteral("4-kmm"),
                               QStringLiteral("5-quakeinfo"),    QStringLiteral("6-auth"),
                               QStringLiteral("7-destinations"), QStringLiteral("8-feed"),
                               QStringLiteral("9-log")};
    auto *pages = form.findChild<QTabWidget *>(Control::Pages);
    // No focus frame across the current tab's name (Windows' style draws one).
    pages->tabBar()->setFocusPolicy(Qt::NoFocus);
    bool ok = true;
    for (int i = 0; i < names.size(); ++i) {
        feed->setFeedOn(pages->widget(i) == feed);
        pages->setCurrentIndex(i);
        app.processEvents();
        ok = save(&form, QDir(folder).filePath(names[i] + QStringLiteral(".png"))) && ok;
        feed->setFeedOn(false);
    }
    pages->setCurrentIndex(names.indexOf(QStringLiteral("7-destinations")));
    if (auto *list = form.findChild<QTreeWidget *>(QStringLiteral("DestinationList"))) {
        list->setCurrentItem(list->topLevelItem(1));
        app.processEvents();
        ok = save(&form, QDir(folder).filePath(QStringLiteral("7-destinations.png"))) && ok;
    }
    pages->setCurrentIndex(1);
    ok =
        saveOutputExample(form, display, QDir(folder).filePath(QStringLiteral("10-example.png"))) &&
        ok;
    return ok ? 0 : 1;
}
