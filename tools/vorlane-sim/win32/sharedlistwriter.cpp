/*
 * Writes strings into a named mapping and keeps its own copy of the table in m_fat. The test for a
 * full list uses that copy, so it needs no view of the mapping.
 */
#include "sharedlistwriter.h"

#include "platform/win32/filemapping.h"

std::unique_ptr<SharedListWriter> SharedListWriter::Create(const std::wstring &name,
                                                           std::string &error) {
    std::unique_ptr<Win32FileMapping> mapping =
        Win32FileMapping::Create(name, StringListMappingSize, error);
    if (!mapping)
        return nullptr;
    std::unique_ptr<SharedListWriter> writer(new SharedListWriter(std::move(mapping)));
    // A mapping that already existed may hold old entries, while m_fat starts out empty, so the
    // shared table is reset to match.
    writer->Clear();
    return writer;
}

SharedListWriter::SharedListWriter(std::unique_ptr<Win32FileMapping> mapping)
    : m_mapping(std::move(mapping)) {}

// Defined here because unique_ptr needs the complete Win32FileMapping to delete it, and the header
// only declares that class.
SharedListWriter::~SharedListWriter() = default;

StringListAppend SharedListWriter::Add(std::u16string_view text) {
    if (text.empty())
        return StringListAppend::Empty;
    if (m_fat.Count >= StringListCapacity)
        return StringListAppend::Full;
    // A mapping of this name made smaller by someone else refuses the view.
    const Win32MappingView view = m_mapping->Map(0, StringListMappingSize, true);
    if (!view.WritableData())
        return StringListAppend::DoesNotFit;
    return AppendStringListEntry(m_fat, text, view.WritableData(), view.Size());
}

// Maps and rewrites just the table; the text behind it is left in place.
void SharedListWriter::Clear() {
    m_fat = ClearedStringListTable();
    const Win32MappingView view = m_mapping->Map(0, StringListTableSize, true);
    if (view.WritableData())
        WriteStringListTable(m_fat, view.WritableData());
}
