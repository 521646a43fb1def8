#include "options/sendconditionpage.h"

#include "options/handlerguard.h"
#include "options/namedwidget.h"
#include "options/optionssettings.h"
#include "options/updown.h"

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

QLineEdit *thresholdEdit(const char *name) {
    auto *edit = Named<QLineEdit>(name);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    edit->setFixedWidth(44);
    return edit;
}

// A threshold row: check box, edit, stepper, "以上".
void addThresholdRow(QGridLayout *grid, int row, QCheckBox *check, QLineEdit *edit,
                     TUpDown *updown) {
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

TSendConditionPage::TSendConditionPage(QWidget *parent) : QWidget(parent) {
    BuildControls();
    connect(RadioButton12, &QRadioButton::clicked, this, &TSendConditionPage::RadioButton12Click);
    connect(RadioButton11, &QRadioButton::clicked, this, &TSendConditionPage::RadioButton11Click);
    connect(RadioButton10, &QRadioButton::clicked, this, &TSendConditionPage::RadioButton10Click);
    connect(RadioButton9, &QRadioButton::clicked, this, &TSendConditionPage::RadioButton9Click);
    connect(CheckBox13, &QCheckBox::clicked, this, &TSendConditionPage::CheckBox13Click);
    connect(CheckBox14, &QCheckBox::clicked, this, &TSendConditionPage::CheckBox14Click);
    connect(UpDown2, &TUpDown::changing, this, &TSendConditionPage::UpDown2ChangingEx);
    connect(UpDown3, &TUpDown::changing, this, &TSendConditionPage::UpDown3ChangingEx);
}

void TSendConditionPage::BuildControls() {
    CheckBox6 = Named<QCheckBox>("CheckBox6", QStringLiteral("EEW送信条件を指定する"));
    GroupBox16 = Named<QGroupBox>("GroupBox16", QStringLiteral(" "));
    RadioButton12 =
        Named<QRadioButton>("RadioButton12", QStringLiteral("Vorlaneのポップアップ条件を使用する"));
    RadioButton11 = Named<QRadioButton>("RadioButton11", QStringLiteral("独自に設定する"));
    GroupBox14 = Named<QGroupBox>("GroupBox14", QStringLiteral("送信条件"));
    RadioButton10 = Named<QRadioButton>("RadioButton10", QStringLiteral("以下の条件で"));
    GroupBox15 = Named<QGroupBox>("GroupBox15");
    CheckBox13 = Named<QCheckBox>("CheckBox13", QStringLiteral("マグニチュード"));
    Edit8 = thresholdEdit("Edit8");
    UpDown2 = Named<TUpDown>("UpDown2", 0, MagnitudePositionMax);
    CheckBox14 = Named<QCheckBox>("CheckBox14", QStringLiteral("現在地予想震度"));
    Edit7 = thresholdEdit("Edit7");
    UpDown3 = Named<TUpDown>("UpDown3", 0, IntensityPositionMax);
    Label19 = Named<QLabel>("Label19", QStringLiteral("or"));
    QFont bold = Label19->font();
    bold.setBold(true);
    Label19->setFont(bold);
    RadioButton9 = Named<QRadioButton>("RadioButton9", QStringLiteral("警報の発令時のみ"));

    // Two exclusive pairs: which set, and thresholds or warnings.
    auto *setChoice = new QButtonGroup(this);
    setChoice->addButton(RadioButton12);
    setChoice->addButton(RadioButton11);
    auto *modeChoice = new QButtonGroup(this);
    modeChoice->addButton(RadioButton10);
    modeChoice->addButton(RadioButton9);

    auto *thresholds = new QGridLayout(GroupBox15);
    addThresholdRow(thresholds, 0, CheckBox13, Edit8, UpDown2);
    thresholds->addWidget(Label19, 1, 0, 1, 2, Qt::AlignHCenter);
    addThresholdRow(thresholds, 2, CheckBox14, Edit7, UpDown3);

    auto *conditions = new QVBoxLayout(GroupBox14);
    conditions->addWidget(RadioButton10);
    conditions->addWidget(GroupBox15);
    conditions->addWidget(RadioButton9);

    auto *choice = new QVBoxLayout(GroupBox16);
    choice->addWidget(RadioButton12);
    choice->addWidget(RadioButton11);
    choice->addWidget(GroupBox14);

    auto *page = new QVBoxLayout(this);
    page->addWidget(CheckBox6);
    page->addWidget(GroupBox16);
    page->addStretch();
}

void TSendConditionPage::Load(const SendConditions &stored, bool useVorlane) {
    FSets.Load(stored, useVorlane);
    RadioButton12->setChecked(useVorlane);
    RadioButton11->setChecked(!useVorlane);
    if (useVorlane)
        SetVorlanePopupCondition();
    else
        SetSelfPopupCondition();
}

bool TSendConditionPage::ConditionsOn() const {
    return CheckBox6->isChecked();
}

void TSendConditionPage::SetConditionsOn(bool on) {
    CheckBox6->setChecked(on);
}

SendConditions TSendConditionPage::InForce() const {
    SendConditions c;
    c.warningOnly = RadioButton9->isChecked();
    c.magnitudePosition = UpDown2->Position();
    c.magnitudeOn = CheckBox13->isChecked();
    c.intensityPosition = UpDown3->Position();
    c.intensityOn = CheckBox14->isChecked();
    return c;
}

bool TSendConditionPage::VorlaneSelected() const {
    return RadioButton12->isChecked();
}

void TSendConditionPage::SetVorlanePopupCondition() {
    ShowSet(ConditionsFromPopupSet(FSets.Vorlane()));
    GroupBox14->setEnabled(false);
}

void TSendConditionPage::SetSelfPopupCondition() {
    ShowSet(FSets.Own());
    GroupBox14->setEnabled(true);
}

void TSendConditionPage::ShowSet(const SendConditions &set) {
    RadioButton9->setChecked(set.warningOnly);
    RadioButton10->setChecked(!set.warningOnly);
    UpDown2->SetPosition(set.magnitudePosition);
    UpDown3->SetPosition(set.intensityPosition);
    CheckBox13->setChecked(set.magnitudeOn);
    CheckBox14->setChecked(set.intensityOn);
}

void TSendConditionPage::RadioButton12Click() {
    RunHandler(HandlerPlace("RadioButton12Click"), [this] {
        if (RadioButton12->isChecked() && FSets.ChooseVorlane(InForce()))
            SetVorlanePopupCondition();
    });
}

void TSendConditionPage::RadioButton11Click() {
    RunHandler(HandlerPlace("RadioButton11Click"), [this] {
        if (!RadioButton11->isChecked())
            return;
        FSets.ChooseOwn();
        SetSelfPopupCondition();
    });
}

void TSendConditionPage::RadioButton10Click() {
    RunHandler(HandlerPlace("RadioButton10Click"), [this] { FSets.EditWarningOnly(false); });
}

void TSendConditionPage::RadioButton9Click() {
    RunHandler(HandlerPlace("RadioButton9Click"), [this] { FSets.EditWarningOnly(true); });
}

// Ticking a threshold on or off enters the own set at once, like every other
// edit on the page, so the settings file never misses it.
void TSendConditionPage::CheckBox13Click() {
    RunHandler(HandlerPlace("CheckBox13Click"),
               [this] { FSets.EditMagnitudeOn(CheckBox13->isChecked()); });
}

void TSendConditionPage::CheckBox14Click() {
    RunHandler(HandlerPlace("CheckBox14Click"),
               [this] { FSets.EditIntensityOn(CheckBox14->isChecked()); });
}

void TSendConditionPage::UpDown2ChangingEx(int position) {
    RunHandler(HandlerPlace("UpDown2ChangingEx"), [this, position] {
        Edit8->setText(ThresholdText(position));
        FSets.EditMagnitudePosition(position);
    });
}

void TSendConditionPage::UpDown3ChangingEx(int position) {
    RunHandler(HandlerPlace("UpDown3ChangingEx"), [this, position] {
        Edit7->setText(ThresholdText(position));
        FSets.EditIntensityPosition(position);
    });
}
