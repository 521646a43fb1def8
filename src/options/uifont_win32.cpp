// The windows speak Japanese: they take the Japanese UI font a Windows
// machine has (Yu Gothic UI since Windows 8.1, Meiryo UI before it), at least
// at the 9 points of Windows' message font, so that no Japanese text is
// drawn with the glyphs of another language's font. A machine with none of
// them keeps Qt's choice and its fallback.
#include "options/uifont.h"

#include <QApplication>
#include <QFontDatabase>

#include <algorithm>

void UseUiFont() {
    const QStringList installed = QFontDatabase::families();
    for (const char *family : {"Yu Gothic UI", "Meiryo UI", "Meiryo"}) {
        if (!installed.contains(QLatin1String(family)))
            continue;
        QFont font = QApplication::font();
        font.setFamilies({QString::fromLatin1(family)});
        font.setPointSize(std::max(font.pointSize(), 9));
        QApplication::setFont(font);
        return;
    }
}
