#pragma once

#include <QSslConfiguration>
#include <QString>

// The TLS settings of every connection to a server: the system's trusted
// roots plus the certificates of caFile (empty for none), peers always
// verified. Built once per CA file and kept; safe on any thread. Throws
// ZentrelError when caFile holds no certificate.
QSslConfiguration TlsConfiguration(const QString &caFile);
