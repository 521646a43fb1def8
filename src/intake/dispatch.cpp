#include "intake/dispatch.h"

#include "common/error.h"
#include "common/logfile.h"
#include "common/logplaces.h"
#include "common/numbers.h"
#include "intake/recordqueue.h"

void DispatchLine(const QString &line, DispatchTarget &target) {
    if (line.isEmpty())
        return;
    const int kind = StrToInt(line.left(1));
    if (kind == 7)
        target.handleKind7(line);
    else if (kind == 5)
        target.PostKMMTweet(line);
    else if (kind < 5)
        target.PostTweet(line);
    // 6, 8 and 9 have no path: the line is consumed without a trace.
}

bool DispatchTick(RecordQueue &queue, bool clientReady, DispatchTarget &target) {
    if (queue.isEmpty() || !clientReady)
        return false;
    const QString line = queue.take();
    try {
        DispatchLine(line, target);
    } catch (const std::exception &e) {
        // Even a failing error log must not keep the next tick from running.
        WriteErrorLogQuietly(LogPlace::DispatchTick, ExceptionMessage(e));
    }
    return true;
}
