/*
 * Assembles the production environment by laying environment variables over the build settings.
 */
#include "app/coreenvironment.h"

#include "buildsettings.h"
#include "common/environment.h"
#include "platform/urlopener.h"

CoreEnvironment CoreEnvironment::production() {
    CoreEnvironment env;
    env.clock = &Clock::system();
    env.twitter = TwitterConfig::defaults();
    // Has to follow the assignment of defaults(), which replaces the whole config, urlOpener
    // included.
    env.twitter.urlOpener = OpenUrl;
    env.consumerKey =
        EnvironmentOr("ZENTREL_CONSUMER_KEY", QString::fromUtf8(BuildSettings::ConsumerKey));
    env.consumerSecretEnciphered =
        EnvironmentOr("ZENTREL_CONSUMER_SECRET", QString::fromUtf8(BuildSettings::ConsumerSecret));
    // Only the exact text 1 turns the log on; "true" leaves it off.
    env.accessLog = EnvironmentOr("ZENTREL_ACCESS_LOG", QString()) == QStringLiteral("1");
    return env;
}
