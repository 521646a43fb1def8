#pragma once

#include "common/clock.h"

#include <QString>
#include <functional>

class QWidget;

// Everything the options window takes from outside, so that tests can vary it.
struct OptionsEnvironment {
    const Clock *clock = &Clock::system();
    // Build setting, overridden by the environment.
    QString unlockPassword;
    // The modal "Password" / "input password" dialog; ok is false when cancelled.
    std::function<QString(QWidget *parent, bool *ok)> askPassword;
    // A line of text the user types (an authorization code) or confirms;
    // ok is false when cancelled.
    std::function<QString(QWidget *parent, const QString &prompt, bool *ok)> askText;
    int startupCheckDelayMs = 10000; // Timer2
    // The session's autostart entry that "ログイン時に起動" writes (empty: no
    // box), and the program it starts.
    QString autostartFile, programFile;

    // What the program runs with: the system clock, the build setting with
    // ZENTREL_UNLOCK_PASSWORD over it, the masked password dialog, and the
    // user's autostart entry for this very executable.
    static OptionsEnvironment production();
};
