#pragma once

#include "platform/linkframe.h"

#include <QString>

#include <vector>

// Connects to a message socket, writes the frames and closes; blocking, for
// tools and tests. A message sent while nobody listens is lost, as a window
// message posted to no window: the call then returns false with the reason.
bool SendLinkFrames(const QString &socketPath, const std::vector<LinkFrame> &frames,
                    QString &error);

// Raw bytes, partial frames included (tests of the receiving side).
bool SendLinkBytes(const QString &socketPath, const QByteArray &bytes, QString &error);

// True when a server accepts connections on the socket path.
bool SomeoneListensOn(const QString &socketPath);
