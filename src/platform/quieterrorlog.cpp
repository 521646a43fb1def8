/*
 * Passes the entry to WriteErrorLog and drops a std::exception thrown there, so callers carry on.
 */
#include "platform/quieterrorlog.h"

#include "common/logfile.h"

#include <exception>

void WriteErrorLogQuietly(const QString &place, const QString &message) {
    try {
        WriteErrorLog(place, message);
    } catch (const std::exception &) {
        // Deliberately dropped: see the header.
    }
}
