#include "common/logfile.h"

#include "common/datetime.h"
#include "common/error.h"
#include "common/userfolders.h"

#include <QFile>
#include <QMutex>
#include <cstdio>

namespace {
// Whether the last WriteInfoLogOrWarn failed: its failure is on stderr already.
bool infoLogFailureReported = false;
} // namespace

QString ErrorLogPath() {
    return CurrentUserFolders().logs + QStringLiteral("/ZentrelError.log");
}

QString InfoLogPath() {
    return CurrentUserFolders().logs + QStringLiteral("/ZentrelInfo.log");
}

QString FormatLogLine(const QDateTime &when, const QString &place, const QString &message) {
    return FormatDateTime(when) + QLatin1Char('-') + place + QLatin1Char(':') + message;
}

void AppendLogLine(const QString &path, const QString &line) {
    // Destinations post on threads of their own: one line at a time, each whole.
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    QFile file(path);
    // A new log is for its owner only: it tells when and what the user posted.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, QFile::ReadOwner | QFile::WriteOwner))
        throw ZentrelError(path + QStringLiteral(": ") + file.errorString());
    const QByteArray bytes = line.toUtf8() + "\r\n";
    if (file.write(bytes) != bytes.size())
        throw ZentrelError(path + QStringLiteral(": ") + file.errorString());
    file.close();
}

void WriteErrorLog(const QString &place, const QString &message) {
    AppendLogLine(ErrorLogPath(), FormatLogLine(QDateTime::currentDateTime(), place, message));
}

void WriteErrorLogQuietly(const QString &place, const QString &message) {
    try {
        WriteErrorLog(place, message);
    } catch (const std::exception &) {
        // Deliberately dropped: see the header.
    }
}

void WriteInfoLog(const QString &place, const QString &message) {
    AppendLogLine(InfoLogPath(), FormatLogLine(QDateTime::currentDateTime(), place, message));
}

void WriteInfoLogOrWarn(const QString &place, const QString &message) {
    try {
        WriteInfoLog(place, message);
        infoLogFailureReported = false;
    } catch (const std::exception &e) {
        if (!infoLogFailureReported)
            std::fprintf(stderr, "Zentrel: the info log cannot be written: %s\n", e.what());
        infoLogFailureReported = true;
    }
}
