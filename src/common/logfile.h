#pragma once

#include <QDateTime>
#include <QString>

// The two append-only logs in the log folder (beside the executable, or the
// user's state folder; see userfolders.h). Each call opens, writes one line
// (UTF-8, CR LF) and closes the file; a new file is made owner-only. A file that cannot be written
// raises ZentrelError to the caller.
void WriteErrorLog(const QString &place, const QString &message);
void WriteInfoLog(const QString &place, const QString &message);

QString ErrorLogPath(); // the log folder + "/ZentrelError.log"
QString InfoLogPath();  // the log folder + "/ZentrelInfo.log"

// "yyyy/mm/dd hh:nn:ss-" + place + ":" + message
QString FormatLogLine(const QDateTime &when, const QString &place, const QString &message);
// The shared line writer: appends the line's UTF-8 bytes and CR LF, one line
// at a time whatever the threads, so that lines never mix.
void AppendLogLine(const QString &path, const QString &line);

// WriteErrorLog for catch blocks: when the error log itself cannot be
// written there is nowhere left to report to, and the failure must not
// escape into the event loop.
void WriteErrorLogQuietly(const QString &place, const QString &message);

// WriteInfoLog for a line written before the step it describes: a log that
// cannot be written must never keep that step from running. The failure goes
// to standard error, once until the info log can be written again.
void WriteInfoLogOrWarn(const QString &place, const QString &message);
