// The event memory: which later reports of an earthquake tell something
// new, when an event is forgotten, and the posts of each destination.
#include "posting/eventmemory.h"

#include "eewline.h"

#include <gtest/gtest.h>

namespace {

// Times in these tests are plain milliseconds passed in by the caller, so ten minutes pass without
// waiting.
constexpr qint64 Minute = 60 * 1000;

// One report, the time it arrives and the verdict expected for it.
struct Step {
    qint64 atMs;
    EEWLine record;
    const char *verdict; // "new", "changed", "unchanged", "cancel"
};

// The steps share one memory and run in order, so each verdict depends on the steps before it.
struct Sequence {
    const char *name;
    std::vector<Step> steps;
};

// Turns a verdict into the word used in the tables, so a failure prints words. The last return is
// reached only by a value outside the four cases.
const char *verdictName(EventMemory::Verdict verdict) {
    switch (verdict) {
    case EventMemory::Verdict::NewEvent:
        return "new";
    case EventMemory::Verdict::Changed:
        return "changed";
    case EventMemory::Verdict::Unchanged:
        return "unchanged";
    case EventMemory::Verdict::CancelOfPosted:
        return "cancel";
    }
    return "?";
}

// The common starting point: kind 0, intensity 3, magnitude 5.1, no warning areas. The other
// records are this one with a few fields changed, so a verdict can be traced to those fields.
EEWLine base() {
    return EEWLine();
}

// Works on its own copy, so the record passed in keeps its values and can be used again in later
// steps.
EEWLine changed(EEWLine line, const std::function<void(EEWLine &)> &change) {
    change(line);
    return line;
}

// The id is what makes this another event; a different hypocentre under the same id counts as a
// change of that event.
EEWLine otherEvent() {
    return changed(base(), [](EEWLine &l) {
        l.id = QStringLiteral("20240101120500");
        l.hypocentre = QStringLiteral("千葉県北西部");
    });
}

std::vector<Sequence> sequences() {
    const EEWLine intensity4 = changed(base(), [](EEWLine &l) { l.maxIntensity = "4"; });
    const EEWLine warning = changed(base(), [](EEWLine &l) { l.areas = "350351"; });
    const EEWLine cancel = changed(base(), [](EEWLine &l) { l.kind = 3; });
    const EEWLine training = changed(base(), [](EEWLine &l) { l.kind = 1; });
    const EEWLine b = otherEvent();
    // A record that differs from the base in its magnitude alone, which leaves that field as the
    // one reason for a verdict.
    auto mag = [](const char *m) { return changed(base(), [m](EEWLine &l) { l.magnitude = m; }); };
    // Two sequences need their numbers followed. Magnitude: 5.5 is 0.4 from the posted 5.1 and
    // unchanged, 5.6 is 0.5 from it and changed, then 6.0 is measured against 5.6. Memory: reports
    // at 9 and 18 minutes are unchanged and so not remembered again, yet the event lives on,
    // because judging a report renews its time. The one at 28 minutes and 1 ms comes just over ten
    // minutes after the last and is new.
    return {
        {"five reports with one intensity change and a final",
         {{0, base().with(1), "new"},
          {2000, base().with(2), "unchanged"},
          {4000, intensity4.with(3), "changed"},
          {6000, intensity4.with(4), "unchanged"},
          {8000, changed(intensity4.with(5), [](EEWLine &l) { l.final = true; }), "changed"}}},
        {"a warning that upgrades",
         {{0, base().with(1), "new"},
          {1000, base().with(2), "unchanged"},
          {2000, warning.with(3), "changed"},
          {3000, warning.with(4), "unchanged"}}},
        {"a cancel of a posted event; one of an event never posted is new",
         {{0, base().with(1), "new"},
          {1000, base().with(2), "unchanged"},
          {2000, cancel.with(3), "cancel"},
          {3000, changed(cancel, [](EEWLine &l) { l.id = "20240101999999"; }), "new"}}},
        {"two events interleaved are judged each by its own",
         {{0, base().with(1), "new"},
          {500, b.with(1), "new"},
          {1000, base().with(2), "unchanged"},
          {1500, changed(b.with(2), [](EEWLine &l) { l.maxIntensity = "5-"; }), "changed"},
          {2000, changed(base().with(3), [](EEWLine &l) { l.hypocentre = "宮城県沖"; }),
           "changed"}}},
        {"a training event beside a real one of the same id",
         {{0, base().with(1), "new"},
          {500, training.with(1), "new"},
          {1000, training.with(2), "unchanged"},
          {1500, base().with(2), "unchanged"},
          {2000, changed(training.with(3), [](EEWLine &l) { l.maxIntensity = "6+"; }), "changed"}}},
        {"an event id that comes back after the memory ended",
         {{0, base().with(1), "new"},
          {9 * Minute, base().with(2), "unchanged"},
          {18 * Minute, base().with(3), "unchanged"},
          {28 * Minute + 1, base().with(4), "new"}}},
        {"the magnitude by 0.4 and by 0.5",
         {{0, mag("5.1").with(1), "new"},
          {1000, mag("5.5").with(2), "unchanged"},
          {2000, mag("5.6").with(3), "changed"},
          {3000, mag("6.0").with(4), "unchanged"},
          {4000, mag("5.1").with(5), "changed"},
          {5000, mag("不明").with(6), "changed"}}},
    };
}

// The engine's use: a report judged new, changed or a cancel is posted.
TEST(EventMemory, JudgesEachLaterReportAgainstTheLastOnePosted) {
    for (const Sequence &sequence : sequences()) {
        // A fresh memory for each sequence, since most of them use the same event id.
        EventMemory memory;
        for (size_t i = 0; i < sequence.steps.size(); ++i) {
            const Step &step = sequence.steps[i];
            const EEWFacts facts = ReadEEWFacts(step.record.line());
            const EventMemory::Verdict verdict = memory.judge(facts, step.atMs);
            EXPECT_STREQ(verdictName(verdict), step.verdict) << sequence.name << ", step " << i + 1;
            // An unchanged report must not become the new yardstick. If 5.5 were remembered after
            // 5.1, the following 5.6 would be only 0.1 away, and a slow rise would go unposted.
            if (verdict != EventMemory::Verdict::Unchanged)
                memory.remember(facts, step.atMs);
        }
    }
}

TEST(EventMemory, KeepsTheFirstAndLastPostOfEachDestinationUntilTheEventIsForgotten) {
    EventMemory memory;
    const EEWFacts first = ReadEEWFacts(base().line());
    memory.judge(first, 0);
    // The key stands for the event in recordPost and thread. It comes from remember, so posts can
    // be recorded only for an event that was remembered first.
    const QString key = memory.remember(first, 0);
    ASSERT_FALSE(key.isEmpty());
    memory.recordPost(key, "A", "a1");
    memory.recordPost(key, "B", "b1");
    memory.recordPost(key, "A", "a2");
    memory.recordPost(key, "B", QString()); // a service that names no post
    // The root stays at a destination's first post while last moves on with each further one. The
    // empty id recorded for B leaves its b1 in place, so the next post still has something to
    // follow.
    EXPECT_EQ(memory.thread(key, "A").root, QStringLiteral("a1"));
    EXPECT_EQ(memory.thread(key, "A").last, QStringLiteral("a2"));
    EXPECT_EQ(memory.thread(key, "B").last, QStringLiteral("b1"));
    EXPECT_TRUE(memory.thread(key, "C").last.isEmpty());

    // Another event's report 10 minutes and a moment later: the first is gone.
    memory.judge(ReadEEWFacts(otherEvent().line()), EventMemory::ForgetAfterMs + 1);
    // Judging a report of any event clears out the expired ones. The count is 0 and not 1 because
    // the other event was judged but not remembered.
    EXPECT_EQ(memory.eventCount(), 0);
    // A post may be recorded after its event is forgotten. It is dropped, and must not bring the
    // event back under the old key.
    memory.recordPost(key, "A", "a3");
    EXPECT_TRUE(memory.thread(key, "A").last.isEmpty());
    EXPECT_EQ(memory.eventCount(), 0);
}

TEST(EventMemory, AReportWithoutAnEventIdIsNeverRemembered) {
    EventMemory memory;
    const EEWFacts facts = ReadEEWFacts(changed(base(), [](EEWLine &l) { l.id.clear(); }).line());
    // With no id there is nothing to tell events apart by. Remembering such a report under an
    // empty id would make the next one, perhaps of another earthquake, look like its follow-up; so
    // remember returns no key and the next report is new again.
    EXPECT_EQ(memory.judge(facts, 0), EventMemory::Verdict::NewEvent);
    EXPECT_TRUE(memory.remember(facts, 0).isEmpty());
    EXPECT_EQ(memory.judge(facts, 1), EventMemory::Verdict::NewEvent);
}

// What a destination short of posts still takes: each later report against
// the one posted before it.
TEST(EventMemory, TellsTheReportsThatMatterMost) {
    auto with = [](const std::function<void(EEWLine &)> &change) {
        return changed(base(), change);
    };
    // The record in before is posted first, then later is judged against it. Intensity matters
    // when it rises or when it turns readable or unreadable, not when it falls. Warning areas are
    // compared as a set of three-character codes: "350" to "351350" adds 351 and matters, while
    // "350351" to "351350" is the same set in another order.
    const struct {
        const char *name;
        EEWLine before;
        EEWLine later;
        bool matters;
    } cases[] = {
        {"nothing new", base(), base().with(2), false},
        {"magnitude and hypocentre alone", base(), with([](EEWLine &l) {
             // A step from 5.1 to 6.2 is more than the 0.5 that makes a report changed, yet it
             // doesn't matter most. The two questions have different answers, and this row keeps
             // them apart.
             l.magnitude = "6.2";
             l.hypocentre = "宮城県沖";
         }),
         false},
        {"intensity raised", base(), with([](EEWLine &l) { l.maxIntensity = "4"; }), true},
        {"intensity lowered", with([](EEWLine &l) { l.maxIntensity = "5-"; }), base(), false},
        {"5弱 to 5強", with([](EEWLine &l) { l.maxIntensity = "5-"; }),
         with([](EEWLine &l) { l.maxIntensity = "5+"; }), true},
        {"unreadable to 3", with([](EEWLine &l) { l.maxIntensity = "不明"; }), base(), true},
        {"3 to unreadable", base(), with([](EEWLine &l) { l.maxIntensity = "不明"; }), true},
        {"warning issued", base(), with([](EEWLine &l) { l.areas = "350"; }), true},
        {"warning widened", with([](EEWLine &l) { l.areas = "350"; }),
         with([](EEWLine &l) { l.areas = "351350"; }), true},
        {"warning narrowed", with([](EEWLine &l) { l.areas = "350351"; }),
         with([](EEWLine &l) { l.areas = "350"; }), false},
        {"warning the same", with([](EEWLine &l) { l.areas = "350351"; }),
         with([](EEWLine &l) { l.areas = "351350"; }), false},
        {"final", base(), with([](EEWLine &l) { l.final = true; }), true},
        {"cancel", base(), with([](EEWLine &l) { l.kind = 3; }), true},
        {"another event's first", base(), otherEvent(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EventMemory memory;
        const EEWFacts before = ReadEEWFacts(c.before.line());
        memory.judge(before, 0);
        // The memory is still empty, so the first report of an event matters whatever it says. The
        // question must come before remember, since afterwards the report would be compared with
        // itself.
        EXPECT_TRUE(memory.mattersMost(before));
        memory.remember(before, 0);
        const EEWFacts later = ReadEEWFacts(c.later.line());
        memory.judge(later, 1000);
        EXPECT_EQ(memory.mattersMost(later), c.matters);
    }
}

// Strong-motion detections and earthquake informations matter most too when
// X runs short: a detection's first report and a higher estimate; an
// earthquake's first information and a maximum intensity above every one
// posted of it, the warnings' included.
TEST(EventMemory, DetectionsAndInformationsThatMatterMost) {
    // Hides the Step of the outer namespace. The text is a small command: the first word picks the
    // call, the others are its arguments.
    struct Step {
        const char *what; // "kmm <id> <estimate>", "info <origin> <scale>", "eew <intensity>"
        bool matters;
    };
    // Each value is held against the highest so far, not the one before: after 3.1 an estimate of
    // 2.9 doesn't matter, nor does code 40 after 50. An unreadable estimate or code -1 doesn't
    // matter either. In the last case the information has the same origin time as the warning
    // record, 20240101120000, so the two belong together: code 45 is not above the warning's 5-,
    // code 55 is.
    const struct {
        const char *name;
        std::vector<Step> steps;
    } cases[] = {
        {"a detection rising, then falling",
         {{"kmm 20240101161010 2.5", true},
          {"kmm 20240101161010 2.5", false},
          {"kmm 20240101161010 3.1", true},
          {"kmm 20240101161010 2.9", false},
          {"kmm 20240101161010 不明", false}}},
        {"two detections, each its own first",
         {{"kmm 20240101161010 3.0", true}, {"kmm 20240101161500 1.0", true}}},
        {"informations of one earthquake",
         {{"info 20240101161000 45", true},
          {"info 20240101161000 45", false},
          {"info 20240101161000 50", true},
          {"info 20240101161000 40", false},
          {"info 20240101161000 -1", false}}},
        {"an information after the warnings",
         {{"eew 5-", true}, {"info 20240101120000 45", false}, {"info 20240101120000 55", true}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EventMemory memory;
        qint64 now = 0;
        for (const Step &step : c.steps) {
            SCOPED_TRACE(step.what);
            const QStringList words = QString::fromUtf8(step.what).split(QLatin1Char(' '));
            // One second per step keeps every step well within the ten minutes after which an
            // event is forgotten.
            now += 1000;
            bool matters = false;
            if (words[0] == QStringLiteral("kmm")) {
                // Detections and informations are judged and stored by a single call, which
                // answers against what was known before it.
                matters = memory.rememberDetection(words[1], words[2], now);
            } else if (words[0] == QStringLiteral("info")) {
                matters =
                    memory.rememberQuakeInfo(words[1], QStringLiteral("福島県沖"), words[2], now)
                        .mattersMost;
            } else {
                const EEWFacts facts = ReadEEWFacts(
                    changed(base(), [&](EEWLine &l) { l.maxIntensity = words[1]; }).line());
                // A warning takes three calls, and their order counts: mattersMost needs the state
                // from before remember. Remembering it is also what lets a later information be
                // compared with the warning's intensity.
                memory.judge(facts, now);
                matters = memory.mattersMost(facts);
                memory.remember(facts, now);
            }
            EXPECT_EQ(matters, step.matters);
        }
    }
}

} // namespace
