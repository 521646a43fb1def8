#pragma once

#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <unistd.h>

// The tests of what another local user can do need one. Run as root, they
// borrow "nobody" (65534): files are given to it with chown, programs run as
// it through setpriv. Otherwise such a test skips, saying why.
namespace OtherUser {

inline constexpr uid_t Uid = 65534;
inline constexpr gid_t Gid = 65534;
inline constexpr char SkipReason[] =
    "needs root (to act as the user nobody) and setpriv; run the suite as root to include it";

inline bool Available() {
    return geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty();
}

// Gives a file (not following a link) to the other user.
inline bool Give(const QString &path) {
    return lchown(QFile::encodeName(path).constData(), Uid, Gid) == 0;
}

// setpriv's arguments to run program as the other user.
inline QStringList Command(const QString &program, const QStringList &arguments) {
    return QStringList{QStringLiteral("--reuid=%1").arg(Uid), QStringLiteral("--regid=%1").arg(Gid),
                       QStringLiteral("--clear-groups"), program} +
           arguments;
}

} // namespace OtherUser
