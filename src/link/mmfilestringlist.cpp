#include "link/mmfilestringlist.h"

#include "common/error.h"
#include "common/logfile.h"
#include "common/logplaces.h"
#include "platform/sharedmemory.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

TMMF_FAT readTable(const uchar *bytes) {
    TMMF_FAT fat;
    fat.Count = qFromLittleEndian<qint32>(bytes);
    for (int i = 0; i < 32; ++i) {
        fat.StartAdr[i] = qFromLittleEndian<qint32>(bytes + 4 + 4 * i);
        fat.Size[i] = qFromLittleEndian<qint32>(bytes + 132 + 4 * i);
    }
    return fat;
}

void writeTable(const TMMF_FAT &fat, uchar *bytes) {
    qToLittleEndian<qint32>(fat.Count, bytes);
    for (int i = 0; i < 32; ++i) {
        qToLittleEndian<qint32>(fat.StartAdr[i], bytes + 4 + 4 * i);
        qToLittleEndian<qint32>(fat.Size[i], bytes + 132 + 4 * i);
    }
}

TMMF_FAT clearedTable() {
    TMMF_FAT fat;
    fat.StartAdr[0] = TMMFileStringList::TableSize;
    return fat;
}

// The table comes from another process: only the 31 slots that can hold a
// string are ever looked at, whatever Count claims.
int usableCount(qint32 count) {
    return std::clamp(count, 0, TMMFileStringList::Capacity);
}

// [start, start + length) inside [0, limit)?
bool fits(qint64 start, qint64 length, qint64 limit) {
    return start >= 0 && length >= 0 && start <= limit && length <= limit - start;
}

} // namespace

TMMFileStringList::TMMFileStringList(bool Server, bool Test, const MappingNames &names)
    : FServer(Server), FTest(Test) {
    MapFile(Test ? names.test : names.normal);
}

TMMFileStringList::~TMMFileStringList() {
    try {
        FMMF_Handle.reset();
    } catch (const std::exception &e) {
        WriteErrorLogQuietly(LogPlace::ListDestroy, ExceptionMessage(e));
    }
}

void TMMFileStringList::MapFile(const QString &name) {
    if (name.isEmpty())
        return;
    try {
        m_name = name;
        QString error;
        if (isWriter()) {
            FMMF_Handle = SharedMemoryObject::create(name, FSize, error);
            if (!FMMF_Handle)
                throw ZentrelError(error);
            FEnabled = true;
            Clear();
        } else {
            // A missing mapping (Vorlane not started yet) is no failure: the
            // list is enabled without one and reads as empty.
            FMMF_Handle = SharedMemoryObject::openReadOnly(name, error);
            FEnabled = true;
            if (!error.isEmpty())
                WriteErrorLogQuietly(LogPlace::ListMapFile, error);
            LoadFat();
        }
    } catch (const std::exception &e) {
        WriteErrorLogQuietly(LogPlace::ListMapFile, ExceptionMessage(e));
    }
}

void TMMFileStringList::LoadFat() {
    if (!FEnabled || !FMMF_Handle)
        return;
    try {
        const SharedMemoryView view = FMMF_Handle->map(0, TableSize, false);
        if (view.isValid())
            Fat = readTable(view.data());
    } catch (const std::exception &e) {
        WriteErrorLogQuietly(LogPlace::ListLoadFat, ExceptionMessage(e));
    }
}

void TMMFileStringList::SaveFat() {
    if (!FEnabled)
        return;
    try {
        Fat.StartAdr[0] = TableSize;
        if (!FMMF_Handle)
            return;
        // A reader's mapping refuses writable views, so a reader changes nothing.
        const SharedMemoryView view = FMMF_Handle->map(0, TableSize, true);
        if (view.writableData())
            writeTable(Fat, view.writableData());
    } catch (const std::exception &e) {
        WriteErrorLogQuietly(LogPlace::ListSaveFat, ExceptionMessage(e));
    }
}

void TMMFileStringList::Clear() {
    if (!FEnabled)
        return;
    try {
        Fat = clearedTable();
        SaveFat();
    } catch (const std::exception &e) {
        WriteErrorLogQuietly(LogPlace::ListClear, ExceptionMessage(e));
    }
}

void TMMFileStringList::Add(const QString &Text) {
    if (!FEnabled || Text.isEmpty() || !isWriter() || Fat.Count >= Capacity)
        return;
    try {
        Fat.StartAdr[0] = TableSize;
        const qint32 index = Fat.Count;
        const qint64 start = index >= 0 ? Fat.StartAdr[index] : -1;
        const qint64 n = 2 * qint64(Text.size());
        // The table may have been re-read from the mapping, so it is checked too.
        if (index < 0 || start < TableSize || !fits(start, n, FSize))
            throw ZentrelError(QStringLiteral("%1 bytes do not fit at offset %2 of entry %3")
                                   .arg(n)
                                   .arg(start)
                                   .arg(index));
        if (!FMMF_Handle)
            return;
        const SharedMemoryView view = FMMF_Handle->map(0, FSize, true);
        if (!view.writableData())
            return;
        // The string's bytes are in place before the table that publishes them.
        qToLittleEndian<quint16>(Text.utf16(), Text.size(), view.writableData() + start);
        Fat.Size[index] = qint32(n);
        if (index < Capacity - 1)
            Fat.StartAdr[index + 1] = qint32(start + n);
        Fat.Count = index + 1;
        writeTable(Fat, view.writableData());
    } catch (const std::exception &e) {
        WriteErrorLogQuietly(LogPlace::ListAdd, ExceptionMessage(e));
    }
}

QString TMMFileStringList::GetString(int Index) {
    if (!FEnabled)
        return {};
    try {
        LoadFat();
        if (Index < 0 || Index >= usableCount(Fat.Count) || !FMMF_Handle)
            return {};
        const SharedMemoryView view = FMMF_Handle->map(0, FSize, false);
        if (!view.isValid())
            return {};
        return stringAt(Index, view.data(), view.size());
    } catch (const std::exception &e) {
        WriteErrorLogQuietly(LogPlace::ListGetString, ExceptionMessage(e));
        return {};
    }
}

QString TMMFileStringList::stringAt(int index, const uchar *data, qsizetype size) {
    const qint64 start = Fat.StartAdr[index];
    const qint64 units =
        std::max<qint64>(Fat.Size[index], 0) / 2; // an odd size loses its last byte
    if (Fat.Size[index] < 0 || !fits(start, 2 * units, size))
        throw ZentrelError(QStringLiteral("entry %1 (offset %2, %3 bytes) lies outside the mapping")
                               .arg(index)
                               .arg(start)
                               .arg(Fat.Size[index]));
    QString text(units, Qt::Uninitialized);
    qFromLittleEndian<quint16>(data + start, units, text.data());
    return text;
}

int TMMFileStringList::Count() {
    if (!FEnabled)
        return 0;
    LoadFat();
    return usableCount(Fat.Count);
}

void TMMFileStringList::Init() {
    LoadFat();
}

bool TMMFileStringList::reopenIfStale() {
    if (!FEnabled || isWriter() || m_name.isEmpty())
        return false;
    try {
        if (FMMF_Handle && !FMMF_Handle->nameRemoved())
            return false;
        QString error;
        std::unique_ptr<SharedMemoryObject> fresh = SharedMemoryObject::openReadOnly(m_name, error);
        if (!fresh) {
            if (!error.isEmpty())
                throw ZentrelError(error);
            return false; // no writer yet: keep reading what we have
        }
        FMMF_Handle = std::move(fresh);
        Fat = clearedTable();
        LoadFat();
        return true;
    } catch (const std::exception &e) {
        WriteErrorLogQuietly(LogPlace::ListReopen, ExceptionMessage(e));
        return false;
    }
}
