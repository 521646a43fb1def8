/*
 * Shows one of two sets of send conditions in a single group of controls and passes the user's
 * edits to m_sets. Choosing a set first updates m_sets and then refills the controls through
 * showSet; editing a control updates m_sets directly. Readers of the conditions in force get them
 * from the controls, so the controls must be refilled whenever the chosen set changes. The master
 * switch and the two follow-up options lie outside the sets and live only in their check boxes.
 */
#include "options/sendconditionpage.h"

#include "common/handlerguard.h"
#include "common/logplaces.h"
#include "options/changenotifier.h"
#include "options/namedwidget.h"
#include "options/updown.h"
#include "settings/optionssettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Read-only, so a threshold changes through its stepper alone and typed text never has to be
// parsed or checked.
QLineEdit *thresholdEdit(const char *name) {
    auto *edit = Named<QLineEdit>(name);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    edit->setFixedWidth(44);
    return edit;
}

// A threshold row: check box, edit, stepper, "以上".
void addThresholdRow(QGridLayout *grid, int row, QCheckBox *check, QLineEdit *edit,
                     UpDown *updown) {
    grid->addWidget(check, row, 0);
    auto *valueBox = new QHBoxLayout;
    valueBox->setSpacing(1);
    valueBox->addWidget(edit);
    valueBox->addWidget(updown);
    valueBox->addWidget(new QLabel(QStringLiteral("以上")));
    valueBox->addStretch();
    grid->addLayout(valueBox, row, 1);
}

} // namespace

SendConditionPage::SendConditionPage(QWidget *parent) : QWidget(parent) {
    // The control pointers have no initial value, so this must run before anything else on the
    // page uses them.
    buildControls();
    // These buttons are connected through clicked, which setChecked does not emit. So load and
    // showSet can fill the controls without being taken for a choice by the user.
    connect(m_vorlaneSetRadio, &QRadioButton::clicked, this,
            &SendConditionPage::onVorlaneSetChosen);
    connect(m_ownSetRadio, &QRadioButton::clicked, this, &SendConditionPage::onOwnSetChosen);
    connect(m_thresholdsRadio, &QRadioButton::clicked, this,
            &SendConditionPage::onThresholdsChosen);
    connect(m_warningOnlyRadio, &QRadioButton::clicked, this,
            &SendConditionPage::onWarningOnlyChosen);
    connect(m_magnitudeOn, &QCheckBox::clicked, this, &SendConditionPage::onMagnitudeToggled);
    connect(m_intensityOn, &QCheckBox::clicked, this, &SendConditionPage::onIntensityToggled);
    // The handlers of these signals are the only place where the threshold edits get their text;
    // showSet moves the steppers and writes no text itself.
    connect(m_magnitudeStepper, &UpDown::changing, this, &SendConditionPage::onMagnitudeStepping);
    connect(m_intensityStepper, &UpDown::changing, this, &SendConditionPage::onIntensityStepping);
    // Connected last because Qt runs slots in the order of their connection: for a signal shared
    // with a handler above, m_sets is up to date before changed() goes out.
    NotifyOnUserChanges(this, [this] { emit changed(); });
}

void SendConditionPage::buildControls() {
    m_conditionsOn = Named<QCheckBox>("CheckBox6", QStringLiteral("EEW送信条件を指定する"));
    m_setGroup = Named<QGroupBox>("GroupBox16", QStringLiteral(" "));
    m_vorlaneSetRadio =
        Named<QRadioButton>("RadioButton12", QStringLiteral("Vorlaneのポップアップ条件を使用する"));
    m_ownSetRadio = Named<QRadioButton>("RadioButton11", QStringLiteral("独自に設定する"));
    m_conditionsGroup = Named<QGroupBox>("GroupBox14", QStringLiteral("送信条件"));
    m_thresholdsRadio = Named<QRadioButton>("RadioButton10", QStringLiteral("以下の条件で"));
    m_thresholdsGroup = Named<QGroupBox>("GroupBox15");
    m_magnitudeOn = Named<QCheckBox>("CheckBox13", QStringLiteral("マグニチュード"));
    m_magnitudeEdit = thresholdEdit("Edit8");
    // Positions are half steps from 0, and the upper limit is the constant that also bounds the
    // magnitude position read from the settings file.
    m_magnitudeStepper = Named<UpDown>("UpDown2", 0, MagnitudePositionMax);
    m_intensityOn = Named<QCheckBox>("CheckBox14", QStringLiteral("現在地予想震度"));
    m_intensityEdit = thresholdEdit("Edit7");
    m_intensityStepper = Named<UpDown>("UpDown3", 0, IntensityPositionMax);
    m_orLabel = Named<QLabel>("Label19", QStringLiteral("or"));
    QFont bold = m_orLabel->font();
    bold.setBold(true);
    m_orLabel->setFont(bold);
    m_warningOnlyRadio = Named<QRadioButton>("RadioButton9", QStringLiteral("警報の発令時のみ"));
    m_followUpGroup = Named<QGroupBox>("FollowUpGroup", QStringLiteral("同一地震の続報"));
    m_onlyChanges =
        Named<QCheckBox>("OnlyChangesBox", QStringLiteral("続報は変化があったときだけ投稿"));
    m_thread = Named<QCheckBox>("ThreadBox", QStringLiteral("続報を返信としてつなげる"));

    // Two exclusive pairs: which set, and thresholds or warnings.
    auto *setChoice = new QButtonGroup(this);
    // Explicit groups keep each pair exclusive whatever parent the layouts below give the buttons.
    // Choosing a set therefore never clears the choice between thresholds and warnings.
    setChoice->addButton(m_vorlaneSetRadio);
    setChoice->addButton(m_ownSetRadio);
    auto *modeChoice = new QButtonGroup(this);
    modeChoice->addButton(m_thresholdsRadio);
    modeChoice->addButton(m_warningOnlyRadio);

    auto *thresholds = new QGridLayout(m_thresholdsGroup);
    addThresholdRow(thresholds, 0, m_magnitudeOn, m_magnitudeEdit, m_magnitudeStepper);
    thresholds->addWidget(m_orLabel, 1, 0, 1, 2, Qt::AlignHCenter);
    addThresholdRow(thresholds, 2, m_intensityOn, m_intensityEdit, m_intensityStepper);

    // Widgets laid out in a box become its children. Disabling m_conditionsGroup thus disables the
    // mode buttons and the nested thresholds with it.
    auto *conditions = new QVBoxLayout(m_conditionsGroup);
    conditions->addWidget(m_thresholdsRadio);
    conditions->addWidget(m_thresholdsGroup);
    conditions->addWidget(m_warningOnlyRadio);

    // The two set buttons sit beside the conditions box, not in it, so they stay usable while
    // Vorlane's set has that box disabled.
    auto *choice = new QVBoxLayout(m_setGroup);
    choice->addWidget(m_vorlaneSetRadio);
    choice->addWidget(m_ownSetRadio);
    choice->addWidget(m_conditionsGroup);

    auto *followUps = new QVBoxLayout(m_followUpGroup);
    followUps->addWidget(m_onlyChanges);
    followUps->addWidget(m_thread);

    auto *page = new QVBoxLayout(this);
    page->addWidget(m_conditionsOn);
    page->addWidget(m_setGroup);
    page->addWidget(m_followUpGroup);
    page->addStretch();
}

// m_sets is loaded first because both functions called at the end read from it to fill the
// controls.
void SendConditionPage::load(const SendConditions &stored, bool useVorlane) {
    m_sets.load(stored, useVorlane);
    m_vorlaneSetRadio->setChecked(useVorlane);
    m_ownSetRadio->setChecked(!useVorlane);
    if (useVorlane)
        SetVorlanePopupCondition();
    else
        SetSelfPopupCondition();
}

bool SendConditionPage::conditionsOn() const {
    return m_conditionsOn->isChecked();
}

void SendConditionPage::setConditionsOn(bool on) {
    m_conditionsOn->setChecked(on);
}

// Reads the controls, not m_sets, so it gives whichever set is shown. The thresholds are filled in
// even when warningOnly is set, and the master switch is not part of the result: callers must ask
// conditionsOn() as well.
SendConditions SendConditionPage::inForce() const {
    SendConditions c;
    c.warningOnly = m_warningOnlyRadio->isChecked();
    c.magnitudePosition = m_magnitudeStepper->position();
    c.magnitudeOn = m_magnitudeOn->isChecked();
    c.intensityPosition = m_intensityStepper->position();
    c.intensityOn = m_intensityOn->isChecked();
    return c;
}

bool SendConditionPage::onlyChanges() const {
    return m_onlyChanges->isChecked();
}

void SendConditionPage::setOnlyChanges(bool on) {
    m_onlyChanges->setChecked(on);
}

bool SendConditionPage::thread() const {
    return m_thread->isChecked();
}

void SendConditionPage::setThread(bool on) {
    m_thread->setChecked(on);
}

bool SendConditionPage::vorlaneSelected() const {
    return m_vorlaneSetRadio->isChecked();
}

// Also needed after setVorlanePopupSet, which stores a new set without showing it. The box is
// disabled so that the user cannot edit values that belong to Vorlane.
void SendConditionPage::SetVorlanePopupCondition() {
    showSet(ConditionsFromPopupSet(m_sets.vorlane()));
    m_conditionsGroup->setEnabled(false);
}

// Enables the box again, since the own set is the one the user may edit.
void SendConditionPage::SetSelfPopupCondition() {
    showSet(m_sets.own());
    m_conditionsGroup->setEnabled(true);
}

void SendConditionPage::showSet(const SendConditions &set) {
    // In an exclusive group only setChecked(true) moves the mark; clearing the marked button has
    // no effect. With warningOnly true, the first call marks the warning button and clears the
    // other, and the second changes nothing. With false, the second call does the work.
    m_warningOnlyRadio->setChecked(set.warningOnly);
    m_thresholdsRadio->setChecked(!set.warningOnly);
    m_magnitudeStepper->setPosition(set.magnitudePosition);
    m_intensityStepper->setPosition(set.intensityPosition);
    m_magnitudeOn->setChecked(set.magnitudeOn);
    m_intensityOn->setChecked(set.intensityOn);
}

// inForce() is read while the controls still show the previous set, so m_sets receives what the
// user last saw there. Filling the controls first would pass Vorlane's values instead. When
// chooseVorlane returns false, the page is not refilled.
void SendConditionPage::onVorlaneSetChosen() {
    RunHandler(LogPlace::VorlaneSetChosen, [this] {
        if (m_vorlaneSetRadio->isChecked() && m_sets.chooseVorlane(inForce()))
            SetVorlanePopupCondition();
    });
}

// The choice is switched before the controls are refilled, so m_sets already counts the own set as
// chosen while they change.
void SendConditionPage::onOwnSetChosen() {
    RunHandler(LogPlace::OwnSetChosen, [this] {
        if (!m_ownSetRadio->isChecked())
            return;
        m_sets.chooseOwn();
        SetSelfPopupCondition();
    });
}

// This button and the warning button are two sides of one flag, so each handler writes a fixed
// value.
void SendConditionPage::onThresholdsChosen() {
    RunHandler(LogPlace::ThresholdsChosen, [this] { m_sets.editWarningOnly(false); });
}

void SendConditionPage::onWarningOnlyChosen() {
    RunHandler(LogPlace::WarningOnlyChosen, [this] { m_sets.editWarningOnly(true); });
}

// Ticking a threshold on or off enters the own set at once, like every other
// edit on the page, so the settings file never misses it.
void SendConditionPage::onMagnitudeToggled() {
    // Qt emits clicked after the box has changed, so isChecked() is already the new state.
    RunHandler(LogPlace::MagnitudeToggled,
               [this] { m_sets.editMagnitudeOn(m_magnitudeOn->isChecked()); });
}

void SendConditionPage::onIntensityToggled() {
    RunHandler(LogPlace::IntensityToggled,
               [this] { m_sets.editIntensityOn(m_intensityOn->isChecked()); });
}

// Uses the position passed with the signal and does not ask the stepper for its own. The text is
// half of it: position 9 shows 4.5.
void SendConditionPage::onMagnitudeStepping(int position) {
    RunHandler(LogPlace::MagnitudeStepping, [this, position] {
        m_magnitudeEdit->setText(ThresholdText(position));
        m_sets.editMagnitudePosition(position);
    });
}

void SendConditionPage::onIntensityStepping(int position) {
    RunHandler(LogPlace::IntensityStepping, [this, position] {
        m_intensityEdit->setText(ThresholdText(position));
        m_sets.editIntensityPosition(position);
    });
}
