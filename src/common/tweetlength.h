#pragma once

#include <QString>

// Length in UTF-16 code units: CR LF counts 2, a character outside the basic plane 2.
int CountTweetLength(const QString &text);
