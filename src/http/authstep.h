#pragma once

#include <QString>

// One step of connecting an account: what it gave (a URL to open, a token,
// "@name"), or why it failed, in words for the user and the error log.
struct AuthStep {
    bool ok = false;
    QString value;
    QString error;
};
