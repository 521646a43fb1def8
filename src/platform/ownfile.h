#pragma once

#include <QByteArray>
#include <QString>

// Files that a peer or another local user could have put in our way (the
// settings file, a picture) are read only when they are what we expect.
struct OwnFileRules {
    // Permission bits that must be clear: 077 for a file only we may touch,
    // 022 for one others may read but not change, 002 for one only the
    // world may not change.
    unsigned forbiddenModeBits = 077;
    // A larger file is refused unread; -1 for no limit.
    qint64 maxBytes = -1;
};

enum class OwnFileStatus { Read, Missing, Refused };

struct OwnFileRead {
    OwnFileStatus status = OwnFileStatus::Missing;
    QByteArray bytes;
    // Why the file was refused: its path and what was found there.
    QString error;
};

// Reads a whole file without ever blocking on it and without following a
// symbolic link in its last component. Only a regular file of our own user
// whose mode has none of the forbidden bits, no larger than the limit, is
// read; a FIFO, a device, a folder or a link is refused at once. On Windows,
// where files carry no user id or mode bits here, the kind and the size are
// checked.
OwnFileRead ReadOwnFile(const QString &path, const OwnFileRules &rules);
