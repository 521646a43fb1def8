/*
 * Builds the path of a report's picture and refuses numbers that could change the folder.
 */
#include "compose/picturepath.h"

#include "common/logfile.h"
#include "common/logplaces.h"

namespace {

// The number as it can go into a log line: control characters become "?".
QString printable(QString number) {
    // Keeps a line break inside the number from splitting the log entry.
    for (QChar &c : number) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    }
    return number;
}

} // namespace

bool IsSafePictureNumber(const QString &number) {
    // ".." is refused anywhere, so "1..2" fails too.
    if (number.contains(QLatin1Char('/')) || number.contains(QLatin1Char('\\')) ||
        number.contains(QStringLiteral("..")))
        return false;
    for (QChar c : number) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString PicturePath(const QString &appDir, const QString &number, const QString &place) {
    // A record without a picture is ordinary, so nothing is logged.
    if (number.isEmpty())
        return {};
    if (!IsSafePictureNumber(number)) {
        WriteErrorLog(place, LogMessage::BadPictureNumber + printable(number));
        return {};
    }
    return appDir + QStringLiteral("/UpImages/Img") + number + QStringLiteral(".png");
}
