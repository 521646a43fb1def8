#pragma once

#include <QCoreApplication>
#include <QString>
#include <QUuid>

// Names of shared-memory objects for one test, so that parallel test
// processes and a real Vorlane on the machine never meet.
inline QString UniqueShmName(const char *what) {
    return QStringLiteral("/zentrel-test-%1-%2-%3")
        .arg(QCoreApplication::applicationPid())
        .arg(QLatin1String(what))
        .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
}
