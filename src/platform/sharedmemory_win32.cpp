// Builds only with Qt for Windows. The named file mapping Vorlane shares.
// Handles are kept in the int fields of the shared header: Windows defines
// only the low 32 bits of a kernel handle, so HandleToLong and LongToHandle
// carry one without loss.
#include "platform/sharedmemory.h"

#include "platform/win32/filemapping.h"

#include <windows.h>

#include <utility>

namespace {

// The POSIX-style "/name" of the shared code is the object name without "/".
std::wstring objectName(const QString &name) {
    return (name.startsWith(QLatin1Char('/')) ? name.mid(1) : name).toStdWString();
}

void *handleOf(int fd) {
    return LongToHandle(fd);
}

} // namespace

void SharedMemoryView::release() {
    UnmapWin32View(m_base);
    m_base = nullptr;
    m_data = nullptr;
    m_size = 0;
}

// An existing mapping of the name is handed back as it is; one smaller than
// size then refuses the views that would not fit.
std::unique_ptr<SharedMemoryObject> SharedMemoryObject::create(const QString &name, qsizetype size,
                                                               QString &error) {
    std::string reason;
    std::unique_ptr<Win32FileMapping> mapping =
        Win32FileMapping::Create(objectName(name), std::uint32_t(size), reason);
    if (!mapping) {
        error = QString::fromStdString(reason);
        return nullptr;
    }
    return std::unique_ptr<SharedMemoryObject>(
        new SharedMemoryObject(HandleToLong(mapping->ReleaseHandle()), true));
}

std::unique_ptr<SharedMemoryObject> SharedMemoryObject::openReadOnly(const QString &name,
                                                                     QString &error) {
    std::string reason;
    std::unique_ptr<Win32FileMapping> mapping =
        Win32FileMapping::OpenReadOnly(objectName(name), reason);
    if (!mapping) {
        error = QString::fromStdString(reason);
        return nullptr;
    }
    return std::unique_ptr<SharedMemoryObject>(
        new SharedMemoryObject(HandleToLong(mapping->ReleaseHandle()), false));
}

// Windows drops a mapping when its last handle closes: there is no name to remove.
bool SharedMemoryObject::unlink(const QString &, QString &) {
    return true;
}

SharedMemoryObject::~SharedMemoryObject() {
    CloseWin32Handle(handleOf(m_fd));
}

qsizetype SharedMemoryObject::size() const {
    return Win32MappingSize(handleOf(m_fd));
}

// The name lives as long as any handle, ours included: it is never gone under us.
bool SharedMemoryObject::nameRemoved() const {
    return false;
}

SharedMemoryView SharedMemoryObject::map(qsizetype offset, qsizetype length, bool writable) const {
    SharedMemoryView view;
    if (writable && !m_writable)
        return view;
    Win32MappingView mapped = MapWin32View(handleOf(m_fd), offset, length, writable);
    if (!mapped.IsValid())
        return view;
    view.m_data = const_cast<uchar *>(mapped.Data());
    view.m_size = mapped.Size();
    view.m_writable = writable;
    view.m_base = mapped.ReleaseBase(); // the view now unmaps it
    return view;
}

// A mapping keeps its size for its whole life, so a view cannot shrink under us.
QByteArray SharedMemoryObject::read(qsizetype offset, qsizetype length) const {
    const SharedMemoryView view = map(offset, length, false);
    if (!view.isValid())
        return {};
    return QByteArray(reinterpret_cast<const char *>(view.data()), view.size());
}
