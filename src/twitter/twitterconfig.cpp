#include "twitter/twitterconfig.h"

#include "buildsettings.h"

namespace {

QString environmentOr(const char *name, const QString &fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

} // namespace

TwitterConfig TwitterConfig::Defaults() {
    TwitterConfig config;
    config.apiHost = environmentOr("ZENTREL_API_HOST", QString::fromUtf8(BuildSettings::ApiHost));
    config.webHost = environmentOr("ZENTREL_WEB_HOST", QString::fromUtf8(BuildSettings::WebHost));
    config.caFile = qEnvironmentVariable("ZENTREL_CA_FILE");
    return config;
}
