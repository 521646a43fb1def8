#pragma once

#include "link/stringlisttable.h"

#include <memory>
#include <string>
#include <string_view>

class Win32FileMapping;

// Vorlane's side of the shared string list on Windows: it creates the named
// mapping (or gets the existing one), clears it and appends record lines.
// Every operation maps a view for itself and unmaps it before returning.
class SharedListWriter {
public:
    // Null with the reason when the mapping cannot be created.
    static std::unique_ptr<SharedListWriter> Create(const std::wstring &name, std::string &error);
    ~SharedListWriter();

    StringListAppend Add(std::u16string_view text);
    void Clear();
    // The strings written so far (the writer's own table).
    int Count() const { return m_fat.Count; }

private:
    explicit SharedListWriter(std::unique_ptr<Win32FileMapping> mapping);

    std::unique_ptr<Win32FileMapping> m_mapping;
    TMMF_FAT m_fat = ClearedStringListTable();
};
