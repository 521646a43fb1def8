// A text frame of the P2P地震情報 feed, as a server or anyone between sends
// it, through the message reader and on through the composers of the record
// it becomes.

#include "fuzzsupport.h"

#include "common/clock.h"
#include "common/error.h"
#include "compose/composecontext.h"
#include "compose/defaults.h"
#include "compose/quakeinfocomposer.h"
#include "compose/quakeinfodefaults.h"
#include "compose/quakeinforecord.h"
#include "compose/tweetcomposer.h"
#include "compose/tweettemplate.h"
#include "feed/feedjson.h"
#include "feed/p2pmessage.h"

#include <QDateTime>
#include <QTimeZone>

namespace {

// Counted by splitting at commas with empty parts kept, so 21 fields means exactly 20 commas,
// however many fields are blank.
constexpr qsizetype EEWFieldCount = 21;
constexpr qsizetype QuakeInfoFieldCount = 16;

bool hasControlCharacter(const QString &text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

void checkWarning(const QString &line, const ComposeContext &context) {
    Require(line.split(QLatin1Char(',')).size() == EEWFieldCount,
            "a warning becomes an EEW record of 21 fields");
    // The comma belongs to the prefix: without it a first field such as 30 would pass as 3.
    Require(line.startsWith(QLatin1String("0,")) || line.startsWith(QLatin1String("3,")),
            "a warning is a report or a cancel");
    // The composed text is not looked at; only ZentrelError is accepted here, and an exception of
    // another type leaves the function.
    try {
        ComposeEEWTweet(line, TemplateFromStored(DefaultEEWTemplateStored()), context, {});
    } catch (const ZentrelError &) {
        // Refused for saying too little: a result, not a fault.
    }
}

void checkInformation(const QString &line, const ComposeContext &context) {
    Require(line.split(QLatin1Char(',')).size() == QuakeInfoFieldCount,
            "an information becomes a 地震情報 record of 16 fields");
    // Reading and writing again must lose nothing, so this catches a field the reader drops or
    // reshapes even when the count of 16 is right.
    Require(QuakeInfoRecordLine(ReadQuakeInfoRecord(line)) == line,
            "a 地震情報 record reads back as the same line");
    try {
        ComposeQuakeInfoTweet(line, TemplateFromStored(DefaultQuakeInfoTemplateStored()), context,
                              30);
    } catch (const ZentrelError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QuietLogs();
    // A constant date keeps the result of an input independent of the day it is run.
    static const FixedClock clock(QDateTime(QDate(2022, 8, 11), QTime(0, 54, 0)));
    const ComposeContext context{clock, DefaultAreaCode,
                                 DefaultGoogleMapsURL(QStringLiteral("maps.example")),
                                 QStringLiteral("/nonexistent")};
    FeedReport report;
    try {
        report = ReadP2PText(FuzzText(data, size), QTimeZone::utc());
    } catch (const FeedMessageError &) {
        return 0; // refused with its reason
    }
    // An ignored message returns here, since the requirements on keys, reception time and field
    // count apply only to reports that make a record.
    if (report.kind == FeedReport::Kind::Ignored) {
        Require(report.line.isEmpty(), "an ignored message makes no record");
        return 0;
    }
    Require(!report.keys.isEmpty() && report.received.isValid(),
            "a report has keys and a reception time");
    Require(!hasControlCharacter(report.line), "a record line holds no control character");
    // Warning is the only code tested for; a report with any other code must therefore have the
    // 16-field form.
    if (report.code == P2PCode::Warning)
        checkWarning(report.line, context);
    else
        checkInformation(report.line, context);
    return 0;
}
