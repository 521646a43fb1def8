#pragma once

#include <QString>

#include <sys/types.h>

// The checks behind ReadOwnFile for descriptors the caller opened itself (a
// shared-memory object, the lock file). POSIX only.

// "a FIFO", "a folder", "a regular file"...: what a mode says a file is.
QString FileKindName(mode_t mode);

// Empty when fd is a regular file of our own user whose mode has none of the
// forbidden bits; otherwise the path and what is wrong with it.
QString OwnRegularFileProblem(int fd, const QString &path, unsigned forbiddenModeBits);
