#pragma once

#include "settings/sendconditionsets.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class UpDown;

// The page "送信条件": whether EEW reports are filtered at all, which set of
// conditions is in force, and the own set's thresholds. The controls always
// show the set in force; the EEW path reads them through inForce().
class SendConditionPage : public QWidget {
    Q_OBJECT
public:
    explicit SendConditionPage(QWidget *parent = nullptr);

    // The stored own set and choice; shows the chosen set without running
    // any selection handler.
    void load(const SendConditions &stored, bool useVorlane);

    bool conditionsOn() const; // "EEW送信条件を指定する"
    void setConditionsOn(bool on);
    // What the controls hold: the conditions the EEW path applies.
    SendConditions inForce() const;
    const SendConditions &own() const { return m_sets.own(); }
    bool vorlaneSelected() const;

    // Later reports of one earthquake: only when something changed, and as
    // replies to the event's previous post.
    bool onlyChanges() const;
    void setOnlyChanges(bool on);
    bool thread() const;
    void setThread(bool on);

    VorlanePopupSet vorlanePopupSet() const { return m_sets.vorlane(); }
    void setVorlanePopupSet(const VorlanePopupSet &set) { m_sets.setVorlane(set); }
    void SetVorlanePopupCondition();
    void SetSelfPopupCondition();

signals:
    // The user changed a condition or the set in force.
    void changed();

private:
    void buildControls();
    void showSet(const SendConditions &set);
    void onVorlaneSetChosen();
    void onOwnSetChosen();
    void onThresholdsChosen();
    void onWarningOnlyChosen();
    void onMagnitudeToggled();
    void onIntensityToggled();
    void onMagnitudeStepping(int position);
    void onIntensityStepping(int position);

    SendConditionSets m_sets;
    QCheckBox *m_conditionsOn;
    QGroupBox *m_setGroup;
    QRadioButton *m_vorlaneSetRadio;
    QRadioButton *m_ownSetRadio;
    QGroupBox *m_conditionsGroup;
    QRadioButton *m_thresholdsRadio;
    QGroupBox *m_thresholdsGroup;
    QCheckBox *m_magnitudeOn;
    QLineEdit *m_magnitudeEdit;
    UpDown *m_magnitudeStepper;
    QCheckBox *m_intensityOn;
    QLineEdit *m_intensityEdit;
    UpDown *m_intensityStepper;
    QLabel *m_orLabel;
    QRadioButton *m_warningOnlyRadio;
    QGroupBox *m_followUpGroup;
    QCheckBox *m_onlyChanges;
    QCheckBox *m_thread;
};
