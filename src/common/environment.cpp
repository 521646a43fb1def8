/*
 * An unset variable reads as empty, so one test covers both cases.
 */
#include "common/environment.h"

QString EnvironmentOr(const char *name, const QString &fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}
