#pragma once

#include "link/stringlisttable.h"

#include <memory>
#include <string>

class Win32FileMapping;

// Zentrel's side of the shared string list in plain C++, for the tests and
// the link peer: it opens the mapping read-only once, re-reads the table
// before every count and every string, and reads through the same
// bounds-checked table code as the program's TMMFileStringList.
class SharedListReader {
public:
    // A missing mapping is no failure: the reader then reads nothing, ever.
    explicit SharedListReader(std::wstring name);
    ~SharedListReader();

    bool HasMapping() const { return m_mapping != nullptr; }
    // Opens the name again when no mapping was found before (Vorlane started
    // after Zentrel), as the program does on Vorlane's data and init
    // messages. True when a mapping was opened now.
    bool OpenIfMissing();
    std::string Error() const { return m_error; }
    int Count();
    // The string, or an empty one for an index the table does not count or
    // an entry it places outside the mapping.
    std::u16string GetString(int index);

private:
    bool loadTable();

    std::wstring m_name;
    std::unique_ptr<Win32FileMapping> m_mapping;
    TMMF_FAT m_fat;
    std::string m_error;
};
