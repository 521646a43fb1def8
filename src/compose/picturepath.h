#pragma once

#include <QString>

// appDir + "/UpImages/Img" + number + ".png", or the empty text when the
// number is empty. A number that could lead out of UpImages ("/", "\", "..",
// NUL or another control character) also gives the empty text and one
// error-log line under place, so no file elsewhere is ever uploaded.
QString PicturePath(const QString &appDir, const QString &number, const QString &place);

bool IsSafePictureNumber(const QString &number);
