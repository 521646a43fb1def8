/*
 * Sends a message to the error log and standard error, and for a refused start to a dialog as
 * well.
 */
#include "app/userreport.h"

#include "common/logfile.h"
#include "common/logplaces.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

void writeToStderr(const QString &text) {
    std::fprintf(stderr, "zentrel: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

void ReportToUser(const QString &place, const QString &message) {
    WriteErrorLogQuietly(place, message);
    writeToStderr(message);
}

void ReportStartRefused(const QString &message) {
    ReportToUser(LogPlace::Startup, LogMessage::StartRefused.arg(message));
    // The dialog comes last because critical() blocks until it is dismissed; the log and standard
    // error have had their turn by then.
    if (HasDisplay())
        QMessageBox::critical(nullptr, QStringLiteral("Zentrel"),
                              QStringLiteral("Zentrelを起動できません。\n\n") + message);
}

bool HasDisplay() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
