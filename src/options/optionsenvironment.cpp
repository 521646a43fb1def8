#include "options/optionsenvironment.h"

#include "buildsettings.h"
#include "common/environment.h"
#include "options/passworddialog.h"
#include "platform/autostart.h"

#include <QCoreApplication>

OptionsEnvironment OptionsEnvironment::production() {
    OptionsEnvironment env;
    env.clock = &Clock::system();
    env.unlockPassword =
        EnvironmentOr("ZENTREL_UNLOCK_PASSWORD", QString::fromUtf8(BuildSettings::UnlockPassword));
    env.askPassword = AskUnlockPassword;
    env.askText = AskText;
    env.autostartFile = AutostartFilePath();
    env.programFile = QCoreApplication::applicationFilePath();
    return env;
}
