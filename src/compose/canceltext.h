#pragma once

#include <QString>

// What names the warning a cancel withdraws: the origin time (a 14-digit
// local time stamp) and epicentre of its last report as posted, when they
// are known, and always its event id.
struct CancelledEvent {
    QString originTime;
    QString epicentre;
    QString eventId;
};

// The text of a cancel: the tag, then the origin time and epicentre of the
// event it withdraws ("【キャンセル】2024/01/01 17:15:00 石川県能登地方"),
// else its event id ("【キャンセル】地震ID 20240101171500"). Services refuse a
// post whose text equals a recent one, so two cancels must never read alike.
// The tag alone when nothing names the event.
QString CancelText(const QString &tag, const CancelledEvent &event);
