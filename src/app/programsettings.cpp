/*
 * Fills three settings by one rule: a non-empty environment variable wins over the built-in text.
 */
#include "app/programsettings.h"

#include <buildsettings.h>

namespace {
QString setting(const char *variable, const char *built) {
    const QString fromEnv = qEnvironmentVariable(variable);
    // A variable set to nothing counts as unset, so it cannot blank a built-in value.
    return fromEnv.isEmpty() ? QString::fromUtf8(built) : fromEnv;
}
} // namespace

ProgramSettings ProgramSettings::FromBuildAndEnvironment() {
    return {setting("ZENTREL_CONSUMER_KEY", BuildSettings::ConsumerKey),
            setting("ZENTREL_CONSUMER_SECRET", BuildSettings::ConsumerSecret),
            setting("ZENTREL_UNLOCK_PASSWORD", BuildSettings::UnlockPassword)};
}
