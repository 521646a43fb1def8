#pragma once

#include <QString>

// Length in UTF-16 code units: CR LF counts 2, a character outside the basic plane 2.
int CountTweetLength(const QString &text);

// Texts the user typed that count 140 or more go out as a multipart body.
bool NeedsBigPost(const QString &text);
