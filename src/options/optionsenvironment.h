#pragma once

#include "common/clock.h"
#include "twitter/twitterconfig.h"

#include <QString>
#include <functional>

class QWidget;

// Everything the options window takes from outside, so that tests can vary it.
struct OptionsEnvironment {
    const Clock *clock = &Clock::system();
    // The current area code, from the link with Vorlane (350 until it sends one).
    std::function<int()> currentAreaCode;
    TwitterConfig twitter;
    // Build settings, overridden by the environment; the secret is enciphered.
    QString consumerKey, consumerSecretEnciphered, unlockPassword;
    // The modal "Password" / "input password" dialog; ok is false when cancelled.
    std::function<QString(QWidget *parent, bool *ok)> askPassword;
    // A line of text the user types (an authorization code) or confirms;
    // ok is false when cancelled.
    std::function<QString(QWidget *parent, const QString &prompt, bool *ok)> askText;
    int startupCheckDelayMs = 10000; // Timer2
    // The one switch of ZentrelAccess.log, for every destination: off unless
    // ZENTREL_ACCESS_LOG=1 (the log holds every exchange, masked).
    bool accessLog = false;
    // The session's autostart entry that "ログイン時に起動" writes (empty: no
    // box), and the program it starts.
    QString autostartFile, programFile;

    // What the program runs with: the system clock, the build settings with
    // ZENTREL_CONSUMER_KEY, ZENTREL_CONSUMER_SECRET and ZENTREL_UNLOCK_PASSWORD
    // over them, TwitterConfig::defaults() opening the desktop's browser, and
    // the masked password dialog, the user's autostart entry for this very
    // executable, the access log as ZENTREL_ACCESS_LOG says. The area code is
    // left to the caller.
    static OptionsEnvironment production();
};
