#include "platform/instancelock.h"

// The lock's name and ownership are the same on every platform; how it is
// taken differs.

QString InstanceLock::fileName() {
    return QStringLiteral("3F8B82CD-8068-44BA-AF5E-7C98EC504203");
}

InstanceLock::~InstanceLock() {
    release();
}
