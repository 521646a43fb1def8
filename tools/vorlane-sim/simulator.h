#pragma once

#include "simcommand.h"

#include <QString>
#include <QTextStream>

class TMMFileStringList;

// Carries out the commands as Vorlane would: it writes the shared list and
// sends the window messages to Zentrel's socket.
class Simulator {
public:
    Simulator(TMMFileStringList &list, QString socketPath, QTextStream &out, QTextStream &err);

    // False when the command failed (a lost message is only a warning).
    bool run(const SimCommand &command);

private:
    bool add(const QString &line);
    void send(quint64 message, quint64 wParam, qint64 lParam);
    bool replay(const QStringList &args);
    bool replayLine(const QString &line);
    void clear(bool withInit);

    TMMFileStringList &m_list;
    QString m_socketPath;
    QTextStream &m_out;
    QTextStream &m_err;
};
