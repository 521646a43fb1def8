#pragma once

#include <QByteArray>

class QProcess;

// One plain-HTTP request to a stand-in's control port on 127.0.0.1; the
// answer's body. Throws std::runtime_error unless the answer is 200.
QByteArray ControlPortRequest(int port, const QByteArray &method, const QByteArray &path,
                              const QByteArray &body);

// Ends a stand-in's process: SIGTERM, and SIGKILL when it has not ended
// within 5 s.
void EndStandinProcess(QProcess &process);
