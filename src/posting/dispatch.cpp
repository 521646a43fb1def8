#include "posting/dispatch.h"

#include "common/numbers.h"
#include "compose/quakeinforecord.h"

QString RecordSourceName(RecordSource source) {
    return source == RecordSource::Feed ? QStringLiteral("P2P地震情報") : QStringLiteral("Vorlane");
}

void DispatchLine(const QString &line, DispatchTarget &target, RecordSource source) {
    if (line.isEmpty())
        return;
    const int kind = StrToInt(line.left(1));
    if (kind == 7)
        target.handleKind7(line);
    else if (kind == 5)
        target.PostKMMTweet(line);
    else if (kind < 5)
        target.PostTweet(line);
    else if (kind == QuakeInfoRecordKind && source == RecordSource::Feed)
        target.PostQuakeInfo(line);
    // 6 and 9, and 8 from Vorlane, have no path: the line is consumed without a trace.
}
