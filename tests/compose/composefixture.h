#pragma once

#include "common/clock.h"
#include "common/error.h"
#include "compose/composecontext.h"
#include "compose/defaults.h"
#include "support/tempappdir.h"

#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>

// A builder's surroundings: a fixed clock, the default area and map URL, and
// a temporary AppDir whose error log the test can read.
class ComposeTest : public ::testing::Test {
protected:
    static QDateTime at(int year, int month, int day, int hour, int minute, int second) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
    }

    ComposeContext context(int areaCode = DefaultAreaCode) const {
        return {clock, areaCode,
                QStringLiteral("https://maps.example/maps?t=k&ll=36.0,136.0&q=LatLon&z=5"),
                dir.path()};
    }

    QString picture(const QString &number) const {
        return dir.path() + QStringLiteral("/UpImages/Img") + number + QStringLiteral(".png");
    }

    TempAppDir dir;
    // Long after the sample quake's waves have arrived.
    FixedClock clock{at(2014, 4, 13, 23, 0, 0)};
};

// A clock that fails, to see where a builder writes its failures.
class FailingClock : public Clock {
public:
    QDateTime now() const override { throw ZentrelError(QStringLiteral("clock unavailable")); }
};

// The place names of the error-log lines, in order ("...-place:message").
inline QStringList logPlaces(const QStringList &lines) {
    QStringList places;
    for (const QString &line : lines)
        places << line.section(QLatin1Char('-'), 1).section(QLatin1Char(':'), 0, 0);
    return places;
}
