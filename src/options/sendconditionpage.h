#pragma once

#include "options/sendconditionsets.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TUpDown;

// The page "送信条件": whether EEW reports are filtered at all, which set of
// conditions is in force, and the own set's thresholds. The controls always
// show the set in force; the EEW path reads them through InForce().
class TSendConditionPage : public QWidget {
    Q_OBJECT
public:
    explicit TSendConditionPage(QWidget *parent = nullptr);

    // The stored own set and choice; shows the chosen set without running
    // any selection handler.
    void Load(const SendConditions &stored, bool useVorlane);

    bool ConditionsOn() const; // CheckBox6
    void SetConditionsOn(bool on);
    // What the controls hold: the conditions the EEW path applies.
    SendConditions InForce() const;
    const SendConditions &Own() const { return FSets.Own(); }
    bool VorlaneSelected() const; // RadioButton12

    TVorlanePopupSet VorlanePopupSet() const { return FSets.Vorlane(); }
    void SetVorlanePopupSet(const TVorlanePopupSet &set) { FSets.SetVorlane(set); }
    void SetVorlanePopupCondition();
    void SetSelfPopupCondition();

private:
    void BuildControls();
    void ShowSet(const SendConditions &set);
    void RadioButton12Click();
    void RadioButton11Click();
    void RadioButton10Click();
    void RadioButton9Click();
    void CheckBox13Click();
    void CheckBox14Click();
    void UpDown2ChangingEx(int position);
    void UpDown3ChangingEx(int position);

    TSendConditionSets FSets;
    QCheckBox *CheckBox6;
    QGroupBox *GroupBox16;
    QRadioButton *RadioButton12;
    QRadioButton *RadioButton11;
    QGroupBox *GroupBox14;
    QRadioButton *RadioButton10;
    QGroupBox *GroupBox15;
    QCheckBox *CheckBox13;
    QLineEdit *Edit8;
    TUpDown *UpDown2;
    QCheckBox *CheckBox14;
    QLineEdit *Edit7;
    TUpDown *UpDown3;
    QLabel *Label19;
    QRadioButton *RadioButton9;
};
