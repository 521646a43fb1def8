#pragma once

#include <QString>

// The value of an environment variable, or the fallback when it is unset or empty.
// Build settings are overridden at run time this way.
QString EnvironmentOr(const char *name, const QString &fallback);
