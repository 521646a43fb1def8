#pragma once

#include <QString>

// The text of the manual post box as it is posted: line breaks as CR LF, so
// that each counts 2, as in the tweets the templates make.
QString ManualPostText(const QString &plainText);

// "文字数: N / 140" under the box.
QString ManualPostCaption(int length);
