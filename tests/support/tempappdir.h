#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Points AppDir at a fresh temporary folder for the lifetime of the object,
// so that logs and settings of a test land there and vanish afterwards.
class TempAppDir {
public:
    TempAppDir();
    ~TempAppDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    // Whole content of a file in the folder, empty when it does not exist.
    QByteArray read(const QString &name) const;
    // Lines of the error log (CR LF separated), without the trailing empty one.
    QStringList errorLogLines() const;
    QStringList infoLogLines() const;

private:
    QTemporaryDir m_dir;
};
