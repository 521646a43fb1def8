#include "options/optionsenvironment.h"

#include "buildsettings.h"
#include "common/environment.h"
#include "options/passworddialog.h"
#include "platform/autostart.h"
#include "platform/urlopener.h"

#include <QCoreApplication>

OptionsEnvironment OptionsEnvironment::production() {
    OptionsEnvironment env;
    env.clock = &Clock::system();
    env.twitter = TwitterConfig::defaults();
    env.twitter.urlOpener = OpenUrl;
    env.consumerKey =
        EnvironmentOr("ZENTREL_CONSUMER_KEY", QString::fromUtf8(BuildSettings::ConsumerKey));
    env.consumerSecretEnciphered =
        EnvironmentOr("ZENTREL_CONSUMER_SECRET", QString::fromUtf8(BuildSettings::ConsumerSecret));
    env.unlockPassword =
        EnvironmentOr("ZENTREL_UNLOCK_PASSWORD", QString::fromUtf8(BuildSettings::UnlockPassword));
    env.askPassword = AskUnlockPassword;
    env.askText = AskText;
    env.autostartFile = AutostartFilePath();
    env.programFile = QCoreApplication::applicationFilePath();
    env.accessLog = EnvironmentOr("ZENTREL_ACCESS_LOG", QString()) == QStringLiteral("1");
    return env;
}
