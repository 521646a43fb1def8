/*
 * Switches the program-wide application folder to a temporary one and back, and reads the logs
 * written there as lists of lines.
 */
#include "support/tempappdir.h"

#include "common/appdir.h"

#include <QFile>
#include <QStringList>

TempAppDir::TempAppDir() {
    SetAppDir(m_dir.path());
}

TempAppDir::~TempAppDir() {
    SetAppDir(QString());
}

QByteArray TempAppDir::read(const QString &name) const {
    QFile f(file(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

static QStringList logLines(const QByteArray &bytes) {
    QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    // "a\r\nb\r\n" splits into "a", "b" and an empty piece; an empty file gives just the empty
    // piece, so no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList TempAppDir::errorLogLines() const {
    return logLines(read(QStringLiteral("ZentrelError.log")));
}

QStringList TempAppDir::infoLogLines() const {
    return logLines(read(QStringLiteral("ZentrelInfo.log")));
}
