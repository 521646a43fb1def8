/*
 * Creates, opens, maps and reads named shared memory through POSIX calls. create and openReadOnly
 * both get their descriptor from openObject, which turns down unacceptable objects before anything
 * is resized or mapped; the SharedMemoryObject then owns the descriptor until its destructor
 * closes it. size, nameRemoved, map and read ask the kernel through that descriptor on each call,
 * because another process can resize or unlink the object meanwhile. A view holds its own mapping
 * and stays usable after the object is closed.
 */
#include "platform/sharedmemory.h"

#include "platform/ownfilecheck_posix.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

QString errnoText(const QString &name, int error) {
    return name + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

// /dev/shm is open to everybody: another user's object under our name would
// let them feed or read our records, and a FIFO there would block the open.
// O_NONBLOCK lets the open return whatever it found; only an owner-only
// regular file of ours is kept.
int openObject(const QString &name, int flags, QString &error) {
    const int fd = shm_open(QFile::encodeName(name).constData(),
                            flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0600);
    const QString path = QStringLiteral("/dev/shm") + name;
    if (fd < 0) {
        if (errno == ENOENT)
            error.clear();
        else
            error = errno == ELOOP ? path + QStringLiteral(": is a symbolic link")
                                   : errnoText(name, errno);
        return -1;
    }
    // 077 covers the group and other permission bits, none of which the object may have. The check
    // works on the open descriptor, so it judges the very object that will be used.
    error = OwnRegularFileProblem(fd, path, 077);
    if (!error.isEmpty()) {
        close(fd);
        return -1;
    }
    return fd;
}

bool growTo(int fd, qsizetype size, const QString &name, QString &error) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        error = errnoText(name, errno);
        return false;
    }
    // Only ever grows: shrinking an object that another process has mapped would make accesses
    // past the new end fault.
    if (st.st_size >= size)
        return true;
    if (ftruncate(fd, size) != 0) {
        error = errnoText(name, errno);
        return false;
    }
    return true;
}

} // namespace

void SharedMemoryView::release() {
    // munmap needs the page-aligned base, not m_data, which may point inside the first page.
    // Clearing the fields afterwards makes a second call harmless.
    if (m_base)
        munmap(m_base, m_mapLength);
    m_base = nullptr;
    m_data = nullptr;
    m_size = 0;
}

std::unique_ptr<SharedMemoryObject> SharedMemoryObject::create(const QString &name, qsizetype size,
                                                               QString &error) {
    const int fd = openObject(name, O_RDWR | O_CREAT, error);
    if (fd < 0) {
        // openObject leaves the reason empty for ENOENT, which suits a reader, but create promises
        // one for its failures.
        if (error.isEmpty())
            error = name + QStringLiteral(": cannot be created");
        return nullptr;
    }
    if (!growTo(fd, size, name, error)) {
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<SharedMemoryObject>(new SharedMemoryObject(fd, true));
}

std::unique_ptr<SharedMemoryObject> SharedMemoryObject::openReadOnly(const QString &name,
                                                                     QString &error) {
    const int fd = openObject(name, O_RDONLY, error);
    if (fd < 0)
        return nullptr;
    return std::unique_ptr<SharedMemoryObject>(new SharedMemoryObject(fd, false));
}

bool SharedMemoryObject::unlink(const QString &name, QString &error) {
    if (shm_unlink(QFile::encodeName(name).constData()) != 0) {
        error = errnoText(name, errno);
        return false;
    }
    return true;
}

SharedMemoryObject::~SharedMemoryObject() {
    close(m_fd);
}

qsizetype SharedMemoryObject::size() const {
    struct stat st {};
    if (fstat(m_fd, &st) != 0)
        return 0;
    return st.st_size;
}

bool SharedMemoryObject::nameRemoved() const {
    struct stat st {};
    // fstat still works on an unlinked object while a descriptor holds it; its link count is then
    // 0.
    return fstat(m_fd, &st) == 0 && st.st_nlink == 0;
}

SharedMemoryView SharedMemoryObject::map(qsizetype offset, qsizetype length, bool writable) const {
    SharedMemoryView view;
    // Pages beyond the object's end would fault on access, so the range must lie inside it.
    if (offset < 0 || length <= 0 || length > size() - offset)
        return view;
    const qsizetype page = sysconf(_SC_PAGESIZE);
    // mmap accepts only page-aligned offsets, so the mapping starts earlier and m_data skips the
    // surplus. With 4096-byte pages, offset 5000 and length 100 give start 4096, mapLength 1004
    // and data at base + 904.
    const qsizetype start = offset - offset % page;
    const size_t mapLength = size_t(offset - start + length);
    const int protection = writable ? PROT_READ | PROT_WRITE : PROT_READ;
    void *base = mmap(nullptr, mapLength, protection, MAP_SHARED, m_fd, start);
    if (base == MAP_FAILED)
        return view;
    view.m_base = base;
    view.m_mapLength = mapLength;
    view.m_data = static_cast<uchar *>(base) + (offset - start);
    view.m_size = length;
    view.m_writable = writable;
    return view;
}

QByteArray SharedMemoryObject::read(qsizetype offset, qsizetype length) const {
    QByteArray bytes;
    if (offset < 0 || length <= 0)
        return bytes;
    bytes.resize(length);
    qsizetype done = 0;
    while (done < length) {
        // pread may return fewer bytes than asked, so the loop goes on at offset + done. A result
        // of 0 means the object's end; that or an error other than EINTR stops the loop, and
        // truncate keeps what arrived.
        const ssize_t n = pread(m_fd, bytes.data() + done, size_t(length - done), offset + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}
