/*
 * Turns whatever a handler throws into an error-log line. The quiet writer is needed because an
 * exception thrown inside a catch block would escape RunHandler.
 */
#include "common/handlerguard.h"

#include "common/error.h"
#include "common/logfile.h"
#include "common/logplaces.h"

void RunHandler(const QString &place, const std::function<void()> &handler) {
    try {
        handler();
    } catch (const std::exception &e) {
        WriteErrorLogQuietly(place, ExceptionMessage(e));
    } catch (...) {
        WriteErrorLogQuietly(place, LogMessage::UnknownFailure);
    }
}
