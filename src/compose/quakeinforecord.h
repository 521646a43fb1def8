#pragma once

#include <QString>
#include <QStringList>

// The record of an earthquake information (地震情報: 震度速報, 震源・震度情報,
// ...), one comma-separated line like Vorlane's records. Only the public feed
// makes it; its kind is one the link from Vorlane never hands to this path.
//
//  0 kind, always 8
//  1 the feed's message id
//  2 type of information: ScalePrompt, Destination, ScaleAndDestination,
//    DetailScale, Foreign or Other, as the feed names it
//  3 correction: None, Unknown, ScaleOnly, DestinationOnly or ScaleAndDestination
//  4 issue time, a 14-digit local time stamp
//  5 origin time, likewise
//  6 epicentre name
//  7 epicentre position as EEW records write it ("44.9N 142.1E")
//  8 magnitude ("5.9")
//  9 depth in km, "0" for very shallow
// 10 maximum intensity as its code (10 ... 70)
// 11 tsunami in Japan, as the feed names it (None, Checking, Watch, ...)
// 12 tsunami abroad, likewise (None, WarningPacific, ...)
// 13 how many places have the maximum intensity
// 14 the first of them, each "prefecture:place", joined by ";"
// 15 the free-form comment of the information
//
// A field the information does not carry is empty.
inline constexpr int QuakeInfoRecordKind = 8;

struct QuakeInfoPlace {
    QString prefecture;
    QString name;
};

struct QuakeInfoRecord {
    QString messageId;
    QString infoType;
    QString correction;
    QString issueTime;
    QString originTime;
    QString epicentre;
    QString position;
    QString magnitude;
    QString depth;
    QString maxScale;
    QString domesticTsunami;
    QString foreignTsunami;
    int placeCount = 0;
    QList<QuakeInfoPlace> places;
    QString comment;
};

// At most this many places are written into a record.
inline constexpr int QuakeInfoListedPlaces = 8;

// The record line; outside texts are made safe for their field (RecordFieldText,
// and the place names lose the ";" and ":" that separate them).
QString QuakeInfoRecordLine(const QuakeInfoRecord &record);

// A record line read back; missing fields are empty.
QuakeInfoRecord ReadQuakeInfoRecord(const QString &line);
