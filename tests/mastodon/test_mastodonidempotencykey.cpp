// The Idempotency-Key: one per report and account, never shared by two reports.
#include "mastodon/mastodonidempotencykey.h"

#include <QList>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Builds a fresh account on each call, so a change made for one row cannot leak into the next.
MastodonAccount account() {
    MastodonAccount a;
    a.endpoint.host = QStringLiteral("mastodon.example");
    a.accessToken = QStringLiteral("token-1");
    return a;
}

Report eew() {
    Report r;
    r.sequence = 4;
    r.kind = ReportKind::Eew;
    r.text = QStringLiteral("緊急地震速報 第3報");
    r.eventId = QStringLiteral("20240101161010");
    r.reportNumber = QStringLiteral("3");
    r.arrivedMs = 1000;
    return r;
}

// Sets neither an event id nor a report number, unlike eew(), so those cannot tell two manual
// posts apart.
Report manual() {
    Report r;
    r.sequence = 7;
    r.kind = ReportKind::Manual;
    r.text = QStringLiteral("テスト投稿");
    r.arrivedMs = 5000;
    return r;
}

// apply edits the account and report in place; sameKey says whether the key must then still equal
// the unchanged pair's.
struct Change {
    const char *name;
    std::function<void(MastodonAccount &, Report &)> apply;
    bool sameKey;
};

TEST(MastodonIdempotencyKey, OneKeyPerReportAndAccount) {
    // With an event id present, the sequence, arrival time and time until stale must not alter the
    // key, or a later attempt would count as a new post. The host is compared without outer spaces
    // or case: " Mastodon.Example " gives the key of "mastodon.example".
    const QList<Change> eewChanges{
        {"nothing", [](MastodonAccount &, Report &) {}, true},
        {"another attempt later (queue order, arrival)",
         [](MastodonAccount &, Report &r) {
             r.sequence = 99;
             r.arrivedMs = 77777;
             r.msUntilStale = 10;
         },
         true},
        {"host written otherwise",
         [](MastodonAccount &a, Report &) {
             a.endpoint.host = QStringLiteral(" Mastodon.Example ");
         },
         true},
        {"another instance",
         [](MastodonAccount &a, Report &) { a.endpoint.host = QStringLiteral("other.example"); },
         false},
        {"another account",
         [](MastodonAccount &a, Report &) { a.accessToken = QStringLiteral("token-2"); }, false},
        {"next report", [](MastodonAccount &, Report &r) { r.reportNumber = QStringLiteral("4"); },
         false},
        {"another event",
         [](MastodonAccount &, Report &r) { r.eventId = QStringLiteral("20240101161011"); }, false},
        {"a monitor report", [](MastodonAccount &, Report &r) { r.kind = ReportKind::Kmm; }, false},
        {"another text", [](MastodonAccount &, Report &r) { r.text += QLatin1Char('!'); }, false},
    };
    const QByteArray base = MastodonIdempotencyKey(account(), eew());
    EXPECT_TRUE(base.startsWith("zentrel-"));
    for (const Change &c : eewChanges) {
        MastodonAccount a = account();
        Report r = eew();
        c.apply(a, r);
        // Comparing the equality with sameKey checks both directions: for "next report" the keys
        // differ, and false matches false.
        EXPECT_EQ(MastodonIdempotencyKey(a, r) == base, c.sameKey) << c.name;
    }
}

TEST(MastodonIdempotencyKey, TwoManualPostsOfOneTextAreTwoPosts) {
    const QByteArray first = MastodonIdempotencyKey(account(), manual());
    // Equal input must give an equal key, so nothing random and no current time may enter it.
    EXPECT_EQ(MastodonIdempotencyKey(account(), manual()), first) << "a repeat of the same post";
    Report again = manual();
    // The text stays the same; only the sequence (7 to 8) and the arrival (5000 to 9000) mark this
    // as a second post.
    again.sequence = 8;
    again.arrivedMs = 9000;
    EXPECT_NE(MastodonIdempotencyKey(account(), again), first);
    Report noEvent = eew();
    noEvent.eventId.clear();
    Report noEventLater = noEvent;
    // Without an event id the sequence counts for an automatic report too: 4 and 5 must give
    // different keys, though the text, number and arrival are equal.
    noEventLater.sequence = 5;
    EXPECT_NE(MastodonIdempotencyKey(account(), noEvent),
              MastodonIdempotencyKey(account(), noEventLater));
}

} // namespace
