#pragma once

#include "compose/sendcondition.h"
#include "posting/postingsettings.h"
#include "settings/zentrelsettings.h"

#include <QObject>
#include <QString>

class IniFile;

// An access token pair of the Twitter account.
struct TwitterTokens {
    QString accessToken;
    QString accessTokenSecret;

    bool complete() const { return !accessToken.isEmpty() && !accessTokenSecret.isEmpty(); }
    friend bool operator==(const TwitterTokens &, const TwitterTokens &) = default;
};

// Zentrel's settings while it runs: what "Zentrel.ini" holds, read once at
// the start, and what holds for this run only. Whoever changes a value hands
// it in here, and changed() tells the engine, the destinations and the
// options window. The settings reach the settings object at the end
// (WriteIni), and the disk with it; after an authorization they are written
// to disk at once (writeFileNow).
class SettingsStore : public QObject {
    Q_OBJECT
public:
    // Reads every setting from the settings object; without one every
    // setting has its default and nothing is written.
    explicit SettingsStore(IniFile *settingsIni, QObject *parent = nullptr);

    const ZentrelSettings &settings() const { return m_settings; }
    void setSettings(const ZentrelSettings &settings);

    // Vorlane's set of send conditions: a copy of the stored own set until
    // Vorlane sends its own. Never written.
    const VorlanePopupSet &vorlanePopupSet() const { return m_vorlane; }
    void setVorlanePopupSet(const VorlanePopupSet &set);
    // "ログのみに出力" of the KMM page: off at every start, never written.
    bool kmmLogOnly() const { return m_kmmLogOnly; }
    void setKmmLogOnly(bool on);
    // The pair the Twitter client and destination use: the stored one at the
    // start, then what "設定" or step 3 of the authorization hands over. The
    // stored pair (the token boxes) may differ from it meanwhile.
    const TwitterTokens &twitterTokensInForce() const { return m_tokensInForce; }
    void setTwitterTokensInForce(const TwitterTokens &tokens);

    // The own set, or Vorlane's brought into the steppers' ranges.
    SendConditions conditionsInForce() const;
    // What the posting engine reads.
    PostingSettings postingSettings() const;

    // Asks for edits not yet handed in (aboutToWrite), then puts the
    // settings into the settings object; the disk is the caller's.
    void WriteIni();
    // WriteIni, then the settings object to its file: a token pair or an
    // account just connected must survive a crash or a kill before the
    // orderly end.
    void writeFileNow();

signals:
    void changed();
    // A write is about to begin: whoever holds edits not yet handed in (a
    // window's position, a text box) hands them in now.
    void aboutToWrite();

private:
    void ReadIni();
    // Takes the value and tells of it when it differs.
    template <typename Value> void change(Value &value, const Value &next);

    IniFile *m_settingsIni;
    ZentrelSettings m_settings;
    VorlanePopupSet m_vorlane;
    bool m_kmmLogOnly = false;
    TwitterTokens m_tokensInForce;
};
