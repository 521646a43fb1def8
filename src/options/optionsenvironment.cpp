#include "options/optionsenvironment.h"

#include "buildsettings.h"
#include "options/passworddialog.h"
#include "platform/urlopener.h"

namespace {

QString environmentOr(const char *name, const char *buildSetting) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QString::fromUtf8(buildSetting) : value;
}

} // namespace

OptionsEnvironment OptionsEnvironment::Production() {
    OptionsEnvironment env;
    env.clock = &Clock::system();
    env.twitter = TwitterConfig::Defaults();
    env.twitter.urlOpener = OpenUrl;
    env.consumerKey = environmentOr("ZENTREL_CONSUMER_KEY", BuildSettings::ConsumerKey);
    env.consumerSecretEnciphered =
        environmentOr("ZENTREL_CONSUMER_SECRET", BuildSettings::ConsumerSecret);
    env.unlockPassword = environmentOr("ZENTREL_UNLOCK_PASSWORD", BuildSettings::UnlockPassword);
    env.askPassword = AskUnlockPassword;
    return env;
}
