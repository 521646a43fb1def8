#pragma once

#include <QString>

// A client's report ("Info: name" / "OK", or "Error: name" / why) in the
// logs: an error goes to the error log under the operation's name, anything
// else to the info log as it stands. A log that cannot be written costs an
// error-log line under "TOptionsForm.MessageCallBack" at most; nothing
// escapes.
void LogClientReport(const QString &Text1, const QString &Text2);
