/*
 * Fills a configuration from the environment and the build settings; a field not assigned here
 * keeps its in-class initialiser, so the opener and the kept connections stay empty.
 */
#include "twitter/twitterconfig.h"

#include "buildsettings.h"
#include "common/environment.h"

TwitterConfig TwitterConfig::defaults() {
    TwitterConfig config;
    config.apiHost = EnvironmentOr("ZENTREL_API_HOST", QString::fromUtf8(BuildSettings::ApiHost));
    config.apiHostV2 =
        EnvironmentOr("ZENTREL_API_HOST", QString::fromUtf8(BuildSettings::ApiHostV2));
    config.webHost = EnvironmentOr("ZENTREL_WEB_HOST", QString::fromUtf8(BuildSettings::WebHost));
    config.caFile = qEnvironmentVariable("ZENTREL_CA_FILE");
    return config;
}
