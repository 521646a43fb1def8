/*
 * Turns raw fuzz bytes into text, silences the logs and stops the process on a broken property.
 * QuietLogs does its work on the first call only and relies on Require, so a scratch folder that
 * cannot be set up ends the run. Its folder is static and stays until the process exits normally.
 */
#include "fuzzsupport.h"

#include "common/appdir.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

QString FuzzText(const uint8_t *data, size_t size) {
    const auto *bytes = reinterpret_cast<const char *>(data);
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        // An odd last byte is dropped: 5 bytes are the mark, one unit and a byte left over.
        const qsizetype units = qsizetype(size - 2) / 2;
        QString text(units, Qt::Uninitialized);
        for (qsizetype i = 0; i < units; ++i)
            text[i] = QChar(char16_t(data[2 + 2 * i] | (data[3 + 2 * i] << 8)));
        return text;
    }
    return QString::fromUtf8(bytes, qsizetype(size));
}

void QuietLogs() {
    static QTemporaryDir dir;
    static bool done = false;
    if (done)
        return;
    done = true;
    Require(dir.isValid(), "a scratch AppDir can be made");
    for (const char *name : {"ZentrelError.log", "ZentrelInfo.log"})
        Require(QFile::link(QStringLiteral("/dev/null"), dir.filePath(QLatin1String(name))),
                "the logs can be pointed at /dev/null");
    SetAppDir(dir.path());
}

void Require(bool holds, const char *property) {
    if (holds)
        return;
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
}
