#include "posting/dispatch.h"

#include "common/numbers.h"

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
