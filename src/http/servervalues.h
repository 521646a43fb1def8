#pragma once

#include <QString>
#include <QStringView>

// Checks of what a server gives that Zentrel keeps (in the settings file, a
// header, a URL). Each returns why the value cannot be kept, or an empty
// text when it can; the caller refuses the value with that reason and keeps
// what it had.

// A token, secret or session key: 1 to MaxTokenLength visible ASCII characters.
constexpr qsizetype MaxTokenLength = 8192;
QString TokenProblem(QStringView value);

// An id the server chose (an application's client_id): 1 to MaxIdLength
// letters, digits and "._~+/=-".
constexpr qsizetype MaxIdLength = 256;
QString IdProblem(QStringView value);

// An account's user name: 1 to MaxNameLength letters and digits (of any
// script) and "_", "." and "-".
constexpr qsizetype MaxNameLength = 64;
QString NameProblem(QStringView value);

// "<what> in the server's answer cannot be kept (<problem>)", the failure a
// refused value gives.
QString RefusedServerValue(const QString &what, const QString &problem);
