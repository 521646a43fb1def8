// The reader of the shared string list on a mapping another process filled
// with anything at all. One real shared-memory object per process; each input
// is copied into it (zero-filled to 32768 bytes), then Count and every
// GetString run as the main window would. Then the object is cut to the
// input's length, as a writer that shrinks it would, and read again.

#include "fuzzsupport.h"

#include "link/mmfilestringlist.h"
#include "platform/sharedmemory.h"

#include <QtEndian>

#include <QFile>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr qsizetype MappingSize = TMMFileStringList::MappingSize;

QString objectName() {
    return QStringLiteral("/zentrel-fuzz-%1").arg(::getpid());
}

void removeObject() {
    QString ignored;
    SharedMemoryObject::unlink(objectName(), ignored);
}

struct Mapping {
    std::unique_ptr<SharedMemoryObject> object;
    std::unique_ptr<TMMFileStringList> reader;
};

Mapping &mapping() {
    static Mapping m = [] {
        QuietLogs();
        QString error;
        Mapping made;
        made.object = SharedMemoryObject::create(objectName(), MappingSize, error);
        Require(made.object != nullptr, "the shared-memory object can be made");
        std::atexit(removeObject);
        MappingNames names;
        names.normal = objectName();
        made.reader = std::make_unique<TMMFileStringList>(false, false, names);
        Require(made.reader->hasMapping(), "the reader opens the object");
        return made;
    }();
    return m;
}

void fill(const uint8_t *data, size_t size) {
    const SharedMemoryView view = mapping().object->map(0, MappingSize, true);
    Require(view.writableData() != nullptr, "the writer maps the object");
    const size_t n = std::min(size, size_t(MappingSize));
    std::memcpy(view.writableData(), data, n);
    std::memset(view.writableData() + n, 0, size_t(MappingSize) - n);
}

qint32 tableValue(const uint8_t *bytes, qsizetype offset) {
    return qFromLittleEndian<qint32>(bytes + offset);
}

// A string read is exactly the bytes its table entry names, or empty.
void checkString(int index, const QString &text) {
    if (text.isEmpty())
        return;
    const SharedMemoryView view = mapping().object->map(0, MappingSize, false);
    const qint64 start = tableValue(view.data(), 4 + 4 * index);
    const qint64 bytes = tableValue(view.data(), 132 + 4 * index);
    Require(2 * text.size() == bytes - bytes % 2, "a string has the length its entry gives");
    Require(start >= 0 && start + 2 * text.size() <= MappingSize,
            "a string lies inside the mapping");
    QString expected(text.size(), Qt::Uninitialized);
    qFromLittleEndian<quint16>(view.data() + start, text.size(), expected.data());
    Require(text == expected, "a string holds the bytes its entry names");
}

} // namespace

// Cuts the object to length bytes, or gives it its whole size back.
void resize(qsizetype length) {
    const int fd = shm_open(QFile::encodeName(objectName()).constData(), O_RDWR, 0);
    Require(fd >= 0 && ftruncate(fd, length) == 0, "the object can be resized");
    close(fd);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    TMMFileStringList &reader = *mapping().reader;
    fill(data, size);

    const int count = reader.Count();
    Require(count >= 0 && count <= TMMFileStringList::Capacity, "Count stays within 0..31");
    for (int i = -1; i <= 32; ++i) {
        const QString text = reader.GetString(i);
        Require(i < count || text.isEmpty(), "no string beyond Count");
        if (i >= 0 && i < count)
            checkString(i, text);
    }

    if (size < size_t(MappingSize)) {
        resize(qsizetype(size));
        const int shortCount = reader.Count();
        Require(shortCount >= 0 && shortCount <= TMMFileStringList::Capacity,
                "Count of a cut object stays within 0..31");
        for (int i = -1; i <= 32; ++i)
            Require(reader.GetString(i).isEmpty(), "a cut object gives no string");
        resize(MappingSize);
    }
    return 0;
}
