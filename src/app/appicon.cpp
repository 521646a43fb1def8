/*
 * Gathers each zentrel.png found under the embedded icon folder, at any depth, into one QIcon.
 */
#include "app/appicon.h"

#include <QDirIterator>

QIcon AppIcon() {
    QIcon icon;
    QDirIterator sizes(QStringLiteral(":/icons/hicolor"), {QStringLiteral("zentrel.png")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (sizes.hasNext())
        icon.addFile(sizes.next());
    return icon;
}
