// mingw-w64 frees a thread's emulated thread-local storage before it runs the
// destructors of the thread_local objects in it. Qt keeps the JIT stack of
// QRegularExpression in such an object, so a worker thread that has matched
// a regular expression crashes as it ends (a destination's thread when
// Zentrel ends: the process dies, or hangs at exit under Wine). Without the
// JIT Qt never creates that object; our expressions are short, so matching
// them interpreted costs nothing that shows.
#include "common/processsetup.h"

#include <QByteArray>

void PrepareProcess() {
    qputenv("QT_ENABLE_REGEXP_JIT", QByteArrayLiteral("0"));
}
