/*
 * Drives a real options window from a test: coreEnvironment() and environment() supply fixed
 * inputs, create() builds the settings file object, core, form and example window from them in
 * that order, and destroy() takes them down and saves. In between, the control helpers look
 * widgets up by name through find() and act on the form, and waitUntil() runs the event loop for
 * work that finishes later. settingsText() reads the disk, so it shows a change once that has been
 * written. create() has to run before a helper touches the form or the core.
 */
#include "optionswindowfixture.h"
#include "support/controlnames.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>

OptionsWindowFixture::OptionsWindowFixture() = default;

// The form was built from the core's parts, so it goes first. After destroy() these pointers are
// null already and the resets do nothing.
OptionsWindowFixture::~OptionsWindowFixture() {
    display.reset();
    form.reset();
    core.reset();
}

void OptionsWindowFixture::writeSettings(const QByteArray &text) {
    QFile file(appDir.file(QStringLiteral("Zentrel.ini")));
    // WriteOnly truncates, so the text replaces the whole file; the QFile closes at the end of the
    // scope, which puts the bytes on disk before create() reads them.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

QString OptionsWindowFixture::settingsText() const {
    return QString::fromUtf8(appDir.read(QStringLiteral("Zentrel.ini")));
}

CoreEnvironment OptionsWindowFixture::coreEnvironment() {
    CoreEnvironment env;
    env.clock = &clock;
    env.currentAreaCode = [] { return 350; };
    env.twitter.apiHost = QStringLiteral("127.0.0.1:9");
    env.twitter.apiHostV2 = QStringLiteral("127.0.0.1:9");
    env.twitter.webHost = QStringLiteral("127.0.0.1:9");
    return env;
}

OptionsEnvironment OptionsWindowFixture::environment() {
    OptionsEnvironment env;
    env.clock = &clock;
    env.unlockPassword = unlockPassword;
    // The lambda reads passwordOk and passwordAnswer when it is called, so a test may change them
    // after create(); unlockPassword is taken over above and has to be set before.
    env.askPassword = [this](QWidget *, bool *ok) {
        ++passwordAsked;
        *ok = passwordOk;
        return passwordAnswer;
    };
    // The start-up check runs when a test says so.
    env.startupCheckDelayMs = 3600 * 1000;
    return env;
}

void OptionsWindowFixture::create() {
    ini = std::make_unique<IniFile>(appDir.file(QStringLiteral("Zentrel.ini")));
    core = std::make_unique<ZentrelCore>(ini.get(), coreEnvironment());
    form = std::make_unique<TOptionsForm>(core->optionsParts(), environment());
    QObject::connect(core.get(), &ZentrelCore::twitterReport, form.get(),
                     &TOptionsForm::MessageCallBack);
    display = std::make_unique<TDisplayForm>();
    form->setDisplayForm(display.get());
}

// Needs a prior create(). WriteIni() runs while the core still exists, and updateFile() comes
// last, on the IniFile that outlives it until the next create().
void OptionsWindowFixture::destroy() {
    display.reset();
    core->shutDown();
    core->settings().WriteIni();
    form.reset();
    core.reset();
    ini->updateFile();
}

bool OptionsWindowFixture::waitUntil(const std::function<bool()> &done, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more, so a condition that came true in the last round counts even when the time
    // is up.
    return done();
}

bool OptionsWindowFixture::waitForPosts(int ms) const {
    return waitUntil([this] { return core->queuedRecordCount() == 0 && !core->busy(); }, ms);
}

void OptionsWindowFixture::click(const char *name) const {
    if (auto *button = find<QAbstractButton>(name))
        button->click();
}

bool OptionsWindowFixture::enabled(const char *name) const {
    const QWidget *widget = find<QWidget>(name);
    return widget && widget->isEnabled();
}

bool OptionsWindowFixture::checked(const char *name) const {
    const auto *button = find<QAbstractButton>(name);
    return button && button->isChecked();
}

QString OptionsWindowFixture::text(const char *name) const {
    const QObject *object = find<QObject>(name);
    if (const auto *edit = qobject_cast<const QLineEdit *>(object))
        return edit->text();
    if (const auto *label = qobject_cast<const QLabel *>(object))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(object))
        return button->text();
    return {};
}

QStringList OptionsWindowFixture::items(const char *list) const {
    QStringList result;
    if (const auto *widget = find<QListWidget>(list))
        for (int i = 0; i < widget->count(); ++i)
            result << widget->item(i)->text();
    return result;
}

int OptionsWindowFixture::selectedRow(const char *list) const {
    const auto *widget = find<QListWidget>(list);
    if (!widget || widget->selectedItems().isEmpty())
        return -1;
    return widget->row(widget->selectedItems().first());
}

void OptionsWindowFixture::selectRow(const char *list, int row) const {
    if (auto *widget = find<QListWidget>(list))
        widget->setCurrentRow(row);
}

QStringList OptionsWindowFixture::panelLines() const {
    const auto *memo = find<QPlainTextEdit>(Control::Panel);
    return memo ? LinesOf(memo->toPlainText()) : QStringList();
}

std::optional<QString> OptionsWindowFixture::exampleOf(const char *button,
                                                       const std::function<void()> &duringExample) {
    std::optional<QString> shown;
    // Fires inside the modal loop once the window is up and presses "OK" as a
    // user would; when no window opens, it goes with this function unfired.
    QTimer whileOpen;
    whileOpen.setSingleShot(true);
    QObject::connect(&whileOpen, &QTimer::timeout, [&] {
        if (!display->isVisible())
            return;
        if (duringExample)
            duringExample();
        shown = display->text();
        display->findChild<QAbstractButton *>(Control::ExampleOk)->click();
    });
    // Started before the click, because click() does not return until the modal window has closed.
    whileOpen.start(0);
    click(button);
    return shown;
}

QStringList LinesOf(const QString &text) {
    // split() would turn an empty text into one empty line; here it gives no lines, so counts of
    // panel lines start at 0.
    if (text.isEmpty())
        return {};
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return plain.split(QLatin1Char('\n'));
}
