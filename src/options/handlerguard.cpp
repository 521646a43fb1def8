#include "options/handlerguard.h"

#include "common/error.h"
#include "common/logfile.h"

void RunHandler(const QString &place, const std::function<void()> &handler) {
    try {
        handler();
    } catch (const std::exception &e) {
        try {
            WriteErrorLog(place, ExceptionMessage(e));
        } catch (...) {
            // Nowhere left to report; the window must go on.
        }
    } catch (...) {
        try {
            WriteErrorLog(place, QStringLiteral("unknown failure"));
        } catch (...) {
        }
    }
}
