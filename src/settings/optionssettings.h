#pragma once

#include "compose/sendcondition.h"
#include "posting/postingsettings.h"
#include "twitter/twitterconfig.h"

#include <QString>
#include <QStringList>

class IniFile;

// The sections [MainForm] and [Contents] of "Zentrel.ini", and [Twitter] and
// [Posting] after them: what the options window's pages edit.
struct OptionsSettings {
    int left = 200;
    int top = 200;
    QString accessToken;
    QString accessTokenSecret; // plain here, enciphered in the file
    bool eewEnabled = true;
    QStringList eewTemplate;
    QString googleMapsURL;
    bool kmmEnabled = false;
    QStringList kmmTemplate;
    bool conditionsOn = false;
    SendConditions ownConditions; // the own set; Vorlane's set is never stored
    bool useVorlaneCondition = true;
    // Sections of their own, after the ones above: [Twitter] Api and
    // DailyReserve, [Posting] StaleAfter, OnlyChanges and Thread.
    TwitterApi twitterApi = TwitterApi::V2;
    // X posts a day kept for the reports that matter most.
    int twitterDailyReserve = DefaultDailyReserve;
    int staleAfterSeconds = PostingSettings::DefaultStaleAfterSeconds;
    bool onlyChanges = false;
    bool thread = false;

    friend bool operator==(const OptionsSettings &, const OptionsSettings &) = default;
};

// The range DailyReserve is brought into.
constexpr int DailyReserveMax = 1000;

// The range StaleAfter is brought into, in seconds.
constexpr int StaleAfterMin = 5;
constexpr int StaleAfterMax = 3600;

// Stepper ranges of the thresholds, in half steps.
constexpr int MagnitudePositionMax = 18;
constexpr int IntensityPositionMax = 14;

// The thresholds brought into their steppers' ranges.
SendConditions WithinStepperRanges(SendConditions conditions);

// Reads every key with its default. Templates gain "報番号" when they lack it;
// threshold positions outside their stepper's range are brought into it.
OptionsSettings ReadOptionsSettings(const IniFile &ini);

// Writes every key, in the order a new file shows them. The keys of the later
// sections are written only when they differ from their defaults or the
// file already has them, so a file that never used them stays as it was.
void WriteOptionsSettings(IniFile &ini, const OptionsSettings &settings);
