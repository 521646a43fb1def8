#pragma once

#include <QString>
#include <QStringList>

// An EEW record line for tests, with the fields a later report is judged by
// up front and plausible values in the rest.
struct EEWLine {
    int kind = 0; // ToolType: 1 training, 2 test, 3 cancel
    QString id = QStringLiteral("20240101120000");
    int number = 1;
    bool final = false;
    QString hypocentre = QStringLiteral("福島県沖");
    QString magnitude = QStringLiteral("5.1");
    QString maxIntensity = QStringLiteral("3");
    QString areas;                             // warning areas, 3 characters each
    QString predicted = QStringLiteral("1.8"); // at the current location
    QString origin = QStringLiteral("20240101120000");

    EEWLine with(int n) const {
        EEWLine copy = *this;
        copy.number = n;
        return copy;
    }

    QString line() const {
        return QStringList{QString::number(kind),
                           id,
                           QString::number(number),
                           final ? QStringLiteral("1") : QStringLiteral("0"),
                           QStringLiteral("20240101120010"),
                           QStringLiteral("20240101120011"),
                           origin,
                           hypocentre,
                           QStringLiteral("289"),
                           QStringLiteral("37.30N 141.20E"),
                           magnitude,
                           QStringLiteral("60"),
                           predicted,
                           maxIntensity,
                           QStringLiteral("80.5"),
                           QStringLiteral("153.2"),
                           QStringLiteral("0"),
                           areas,
                           QStringLiteral("正常"),
                           QString(),
                           QStringLiteral("98")}
            .join(QLatin1Char(','));
    }
};
