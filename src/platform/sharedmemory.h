#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

// A mapped range of a shared-memory object. Unmapped when the view goes away,
// so no view outlives the operation that needed it.
class SharedMemoryView {
public:
    SharedMemoryView() = default;
    SharedMemoryView(SharedMemoryView &&other) noexcept;
    SharedMemoryView &operator=(SharedMemoryView &&other) noexcept;
    SharedMemoryView(const SharedMemoryView &) = delete;
    SharedMemoryView &operator=(const SharedMemoryView &) = delete;
    ~SharedMemoryView();

    bool isValid() const { return m_data != nullptr; }
    qsizetype size() const { return m_size; }
    const uchar *data() const { return m_data; }
    // Null unless the view was mapped writable.
    uchar *writableData() const { return m_writable ? m_data : nullptr; }

private:
    friend class SharedMemoryObject;
    void release();

    void *m_base = nullptr; // page-aligned start of the mapping
    size_t m_mapLength = 0;
    uchar *m_data = nullptr;
    qsizetype m_size = 0;
    bool m_writable = false;
};

// A POSIX named shared-memory object ("/name", visible as /dev/shm/name).
// Only a regular object of our own user id with mode 0600 or narrower is
// accepted; whatever else sits under the name is refused without blocking.
class SharedMemoryObject {
public:
    // Writer: creates the object with mode 0600, or opens the existing one of
    // that name, and makes it at least size bytes long. Null with a reason on failure.
    static std::unique_ptr<SharedMemoryObject> create(const QString &name, qsizetype size,
                                                      QString &error);
    // Reader. Null on failure; the reason stays empty when no object of that name exists.
    static std::unique_ptr<SharedMemoryObject> openReadOnly(const QString &name, QString &error);
    // Removes the name; holders keep their object. False with a reason on failure.
    static bool unlink(const QString &name, QString &error);

    SharedMemoryObject(const SharedMemoryObject &) = delete;
    SharedMemoryObject &operator=(const SharedMemoryObject &) = delete;
    ~SharedMemoryObject();

    bool isWritable() const { return m_writable; }
    // The object's present size in bytes, read afresh; 0 when it cannot be read.
    qsizetype size() const;
    // True once the name has been removed: a writer that starts again makes a new object.
    bool nameRemoved() const;
    // A view of [offset, offset + length). Invalid, without a reason, when the
    // range leaves the object or the access is refused (writable on a reader).
    SharedMemoryView map(qsizetype offset, qsizetype length, bool writable) const;
    // A copy of [offset, offset + length), shorter when the object now ends
    // sooner. The writer may shrink the object at any moment; a copy made
    // this way never touches memory beyond its end, where a mapping would fault.
    QByteArray read(qsizetype offset, qsizetype length) const;

private:
    SharedMemoryObject(int fd, bool writable) : m_fd(fd), m_writable(writable) {}

    int m_fd = -1;
    bool m_writable = false;
};
