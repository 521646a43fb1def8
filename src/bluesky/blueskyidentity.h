#pragma once

#include "bluesky/blueskyaccount.h"

#include <QString>
#include <QStringView>

// The AT Protocol's syntax of what a PDS names an account by. Each returns
// why a value is not valid, or an empty text when it is.

// A DID: "did:", a lower-case method, ":", then letters, digits and "._:%-"
// (not ending in ":" or "%"), at most MaxDidLength characters.
constexpr qsizetype MaxDidLength = 2048;
QString DidProblem(QStringView did);

// A handle: a domain name of at least two labels (letters, digits and
// inner "-", at most 63 each), the last not starting with a digit, at most
// MaxHandleLength characters.
constexpr qsizetype MaxHandleLength = 253;
QString HandleProblem(QStringView handle);

// Why a session a PDS gave cannot be kept (its DID, its handle when it
// names one, or a token); empty when it can.
QString SessionProblem(const BlueskySession &session);
