#pragma once

// The layout of the shared string list between Vorlane and Zentrel, in plain
// C++ so that the Qt program and the Qt-free Windows tools share one reading
// of it. The mapping comes from another process: nothing here trusts it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The allocation table at the start of the mapping, byte for byte as Vorlane
// lays it out: 32-bit little-endian integers, 260 bytes in all.
struct TMMF_FAT {
    std::int32_t Count = 0;
    std::int32_t StartAdr[32] = {};
    std::int32_t Size[32] = {};
};
static_assert(sizeof(TMMF_FAT) == 260);

// The names of the mapping (Windows object names): Vorlane's, and the one of test mode.
inline constexpr char StringListNormalName[] = "8C841548-1936-4281-BA7E-23093C290879";
inline constexpr char StringListTestName[] = "8F3A16AF-C1A5-4F20-A910-AFA779FEA3C0";

inline constexpr std::int32_t StringListMappingSize = 32768;
inline constexpr std::int32_t StringListTableSize = 260;
inline constexpr std::int32_t StringListCapacity = 31; // slot 31 is never filled

// The table from its 260 bytes, and back.
TMMF_FAT ReadStringListTable(const unsigned char *bytes);
void WriteStringListTable(const TMMF_FAT &fat, unsigned char *bytes);
// Count 0, every slot 0, StartAdr[0] at the end of the table.
TMMF_FAT ClearedStringListTable();

// Count as far as it can be believed: 0 to 31, whatever the table claims.
int UsableStringCount(std::int32_t count);

// [start, start + length) inside [0, limit), without overflow.
bool RangeFits(std::int64_t start, std::int64_t length, std::int64_t limit);

// Where entry index lies in a mapping of mappingSize bytes.
struct StringListEntry {
    std::int64_t start = 0;
    std::int64_t units = 0; // UTF-16 code units; an odd size loses its last byte
};
// Nothing when index is not a slot the table counts, or when the table puts
// the entry (even partly) outside the mapping.
std::optional<StringListEntry> FindStringListEntry(const TMMF_FAT &fat, int index,
                                                   std::int64_t mappingSize);
// The UTF-16LE code units of an entry found in mapping.
std::u16string ReadStringListEntry(const unsigned char *mapping, const StringListEntry &entry);

enum class StringListAppend {
    Appended,
    Empty,      // an empty text is never stored
    Full,       // 31 strings already
    DoesNotFit, // the text would end beyond the mapping, or the table is unusable
};
// The writer's append: the text's bytes go in place first, then fat is
// updated and written to the table at the start of the mapping, so that a
// reader never sees a count that covers bytes not yet there.
StringListAppend AppendStringListEntry(TMMF_FAT &fat, std::u16string_view text,
                                       unsigned char *mapping, std::int64_t mappingSize);
