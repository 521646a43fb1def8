/*
 * Keeps a list of strings in shared memory that a writer fills and a reader polls. Fat is the
 * local copy of the allocation table: the writer changes it and stores it in the mapping, while
 * Count and GetString load it again before using it. MapFile must have enabled the list first, as
 * the operations return early otherwise. Exceptions are caught and logged in the public methods,
 * so callers see an empty or unchanged result.
 */
#include "link/mmfilestringlist.h"

#include "common/error.h"
#include "common/logfile.h"
#include "common/logplaces.h"
#include "platform/sharedmemory.h"

#include <optional>
#include <string>

TMMFileStringList::TMMFileStringList(bool Server, bool Test, const MappingNames &names)
    : FServer(Server), FTest(Test) {
    // Test chooses the name and, through isWriter, also makes this side a writer.
    MapFile(Test ? names.test : names.normal);
}

TMMFileStringList::~TMMFileStringList() {
    // An exception leaving a destructor would end the program, so it stops here.
    try {
        FMMF_Handle.reset();
    } catch (const std::exception &e) {
        WriteErrorLogQuietly(LogPlace::ListDestroy, ExceptionMessage(e));
    }
}

void TMMFileStringList::MapFile(const QString &name) {
    // An empty name leaves a new list disabled.
    if (name.isEmpty())
        return;
    try {
        m_name = name;
        QString error;
        if (isWriter()) {
            FMMF_Handle = SharedMemoryObject::create(name, FSize, error);
            // Thrown before FEnabled is set, so a writer without a mapping stays disabled.
            if (!FMMF_Handle)
                throw ZentrelError(error);
            // Must come before Clear, which does nothing on a disabled list and would leave the
            // new mapping without a table.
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
        // A copy, not a view: the writer may shrink the object while we read.
        const QByteArray table = FMMF_Handle->read(0, TableSize);
        // After a short read, Fat keeps its previous contents.
        if (table.size() == TableSize)
            Fat = ReadStringListTable(reinterpret_cast<const uchar *>(table.constData()));
    } catch (const std::exception &e) {
        WriteErrorLogQuietly(LogPlace::ListLoadFat, ExceptionMessage(e));
    }
}

void TMMFileStringList::SaveFat() {
    if (!FEnabled)
        return;
    try {
        // The first string starts right behind the table.
        Fat.StartAdr[0] = TableSize;
        if (!FMMF_Handle)
            return;
        // A reader's mapping refuses writable views, so a reader changes nothing.
        const SharedMemoryView view = FMMF_Handle->map(0, TableSize, true);
        if (view.writableData())
            WriteStringListTable(Fat, view.writableData());
    } catch (const std::exception &e) {
        WriteErrorLogQuietly(LogPlace::ListSaveFat, ExceptionMessage(e));
    }
}

void TMMFileStringList::Clear() {
    if (!FEnabled)
        return;
    try {
        // Only the table is rewritten; the bytes of old strings stay in the mapping. On a reader
        // this resets just the local copy.
        Fat = ClearedStringListTable();
        SaveFat();
    } catch (const std::exception &e) {
        WriteErrorLogQuietly(LogPlace::ListClear, ExceptionMessage(e));
    }
}

void TMMFileStringList::Add(const QString &Text) {
    // A reader's call, an empty text and a full list are dropped without a log entry. The count is
    // the writer's own; the table is not loaded again here.
    if (!FEnabled || Text.isEmpty() || !isWriter() || Fat.Count >= Capacity)
        return;
    try {
        if (!FMMF_Handle)
            return;
        // The view spans the whole mapping, because the new string can lie anywhere behind the
        // table.
        const SharedMemoryView view = FMMF_Handle->map(0, FSize, true);
        if (!view.writableData())
            return;
        // The length passed is in UTF-16 units, two bytes each, so a text of 100 units is reported
        // as 200 bytes.
        if (AppendStringListEntry(
                Fat, std::u16string_view(QStringView(Text).utf16(), size_t(Text.size())),
                view.writableData(), view.size()) == StringListAppend::DoesNotFit)
            throw ZentrelError(QStringLiteral("%1 bytes do not fit at offset %2 of entry %3")
                                   .arg(2 * Text.size())
                                   .arg(Fat.Count >= 0 ? Fat.StartAdr[Fat.Count] : -1)
                                   .arg(Fat.Count));
    } catch (const std::exception &e) {
        WriteErrorLogQuietly(LogPlace::ListAdd, ExceptionMessage(e));
    }
}

QString TMMFileStringList::GetString(int Index) {
    if (!FEnabled)
        return {};
    try {
        // The index is checked against the table as it is now, not as it was at an earlier Count.
        LoadFat();
        if (Index < 0 || Index >= UsableStringCount(Fat.Count) || !FMMF_Handle)
            return {};
        const QByteArray mapping = FMMF_Handle->read(0, FSize);
        // An object shorter than FSize reads as an empty string, without a log entry.
        if (mapping.size() < FSize)
            return {};
        return stringAt(Index, reinterpret_cast<const uchar *>(mapping.constData()),
                        mapping.size());
    } catch (const std::exception &e) {
        WriteErrorLogQuietly(LogPlace::ListGetString, ExceptionMessage(e));
        return {};
    }
}

// Expects an index already checked by GetString, which also catches and logs what is thrown here.
QString TMMFileStringList::stringAt(int index, const uchar *data, qsizetype size) {
    const std::optional<StringListEntry> entry = FindStringListEntry(Fat, index, size);
    if (!entry)
        throw ZentrelError(QStringLiteral("entry %1 (offset %2, %3 bytes) lies outside the mapping")
                               .arg(index)
                               .arg(Fat.StartAdr[index])
                               .arg(Fat.Size[index]));
    const std::u16string text = ReadStringListEntry(data, *entry);
    // Code units as they are: fromUtf16 would drop a leading byte-order mark.
    return QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}

int TMMFileStringList::Count() {
    if (!FEnabled)
        return 0;
    // Without a mapping this changes nothing, and the count comes from the Fat already held.
    LoadFat();
    return UsableStringCount(Fat.Count);
}

void TMMFileStringList::Init() {
    LoadFat();
}

bool TMMFileStringList::reopenIfStale() {
    if (!FEnabled || isWriter() || m_name.isEmpty())
        return false;
    try {
        // A mapping whose name still exists is kept, so frequent calls do not reopen it.
        if (FMMF_Handle && !FMMF_Handle->nameRemoved())
            return false;
        QString error;
        std::unique_ptr<SharedMemoryObject> fresh = SharedMemoryObject::openReadOnly(m_name, error);
        // A null result with an error text is a real failure and gets logged; without one there is
        // just nothing to open.
        if (!fresh) {
            if (!error.isEmpty())
                throw ZentrelError(error);
            return false; // no writer yet: keep reading what we have
        }
        FMMF_Handle = std::move(fresh);
        // Cleared first, because LoadFat keeps the old table on a short read, and its offsets
        // would then be applied to the new mapping.
        Fat = ClearedStringListTable();
        LoadFat();
        return true;
    } catch (const std::exception &e) {
        WriteErrorLogQuietly(LogPlace::ListReopen, ExceptionMessage(e));
        return false;
    }
}
