/*
 * Reads strings from a named shared mapping through short-lived read-only views. Count and
 * GetString first copy the table into m_fat again, so strings added by the writer in the meantime
 * are seen. GetString then looks the entry up in that copy and checks it against the size of the
 * view it reads from.
 */
#include "sharedlistreader.h"

#include "platform/win32/filemapping.h"

SharedListReader::SharedListReader(std::wstring name)
    : m_name(std::move(name)), m_mapping(Win32FileMapping::OpenReadOnly(m_name, m_error)) {
    loadTable();
}

bool SharedListReader::OpenIfMissing() {
    if (m_mapping)
        return false;
    m_mapping = Win32FileMapping::OpenReadOnly(m_name, m_error);
    m_fat = TMMF_FAT();
    return loadTable();
}

SharedListReader::~SharedListReader() = default;

// On failure m_fat keeps what it held before.
bool SharedListReader::loadTable() {
    if (!m_mapping)
        return false;
    const Win32MappingView view = m_mapping->Map(0, StringListTableSize, false);
    if (!view.IsValid())
        return false;
    m_fat = ReadStringListTable(view.Data());
    return true;
}

int SharedListReader::Count() {
    loadTable();
    return UsableStringCount(m_fat.Count);
}

std::u16string SharedListReader::GetString(int index) {
    if (!loadTable())
        return {};
    const Win32MappingView view = m_mapping->Map(0, StringListMappingSize, false);
    if (!view.IsValid())
        return {};
    const std::optional<StringListEntry> entry = FindStringListEntry(m_fat, index, view.Size());
    return entry ? ReadStringListEntry(view.Data(), *entry) : std::u16string();
}
