#pragma once

#include <QMetaType>
#include <QString>

// Which path a report came from: an early warning, a strong-motion-monitor
// detection, the manual post box, or an earthquake information (地震情報) of
// the feed.
enum class ReportKind { Eew, Kmm, Manual, QuakeInfo };

// One composed report on its way to the destinations.
struct Report {
    quint64 sequence = 0; // order of arrival, from 1
    ReportKind kind = ReportKind::Eew;
    QString text;
    QString picture; // local path; empty for none
    QString altText; // describes the picture, from the record; empty: none
    // The record's earthquake id and report number as it gives them; for an
    // earthquake information its origin time stamp and its type
    // ("DetailScale"). Empty for a manual post.
    QString eventId;
    QString reportNumber;
    qint64 arrivedMs = 0; // monotonic time the record arrived at
    // How long the report may still wait before it is too old to post, as
    // the destination's queue hands it over, and the age limit itself
    // ([Posting] StaleAfter); -1 for never (manual posts). Every step of the
    // post on a destination, retries included, ends within msUntilStale.
    qint64 msUntilStale = -1;
    qint64 staleAfterMs = -1;
    // Set per destination when the report is to be posted as a reply: the
    // post to answer and the first post of its thread, as that destination's
    // PostOutcome::postId gave them. Empty for a post on its own.
    QString replyTo;
    QString threadRoot;
    // The engine's key of the report's earthquake while it remembers it; empty
    // for none. With threaded set, replyTo and threadRoot are filled from that
    // event's posts as each destination starts the report.
    QString eventKey;
    bool threaded = false;
    // One of the reports that matter most (an event's first, a warning issued
    // or widened, a maximum intensity raised, the final report, a cancel): a
    // destination short of posts keeps them for these.
    bool mattersMost = false;

    // "EEW 20240101171500 第3報", "地震情報 DetailScale 20240101171500" and
    // the like, for log lines.
    QString label() const;
};

// What a destination answers for one report.
struct PostOutcome {
    bool ok = false;
    QString postId;  // the id of the created post, when the service gave one
    QString message; // why it failed
    // The service asked to wait this long before the next request (429).
    qint64 retryAfterMs = 0;
    // The destination left the report out on purpose (X's posts for the
    // day run short); message says why. Not a failure.
    bool leftOut = false;
    // What the destination's row on 投稿先 shows of it after this post (X's
    // posts left for the day); empty when the answer told nothing.
    QString accountNote;
};

Q_DECLARE_METATYPE(Report)
Q_DECLARE_METATYPE(PostOutcome)
