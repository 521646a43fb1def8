/*
 * Converts the shared list's table between its bytes and a TMMF_FAT, and finds, decodes and
 * appends the UTF-16LE texts that lie behind it. A reader goes from ReadStringListTable through
 * FindStringListEntry, which checks an entry's range, to ReadStringListEntry, which relies on that
 * check. A writer hands a cleared or re-read table to AppendStringListEntry, which changes both
 * the TMMF_FAT and the mapping.
 */
#include "link/stringlisttable.h"

#include <algorithm>

namespace {

// Byte by byte, so that the layout does not depend on the machine's byte order.
std::int32_t readInt32(const unsigned char *p) {
    // Widened to unsigned before the shift, so that a high top byte cannot overflow a signed int;
    // 04 01 00 00 gives 4 + 256 = 260.
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

void writeInt32(std::int32_t value, unsigned char *p) {
    const auto v = std::uint32_t(value);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

constexpr int StartAdrOffset = 4;
// Count takes bytes 0 to 3 and the 32 starts bytes 4 to 131, so the sizes begin at 4 + 4 * 32 =
// 132.
constexpr int SizeOffset = 132;

} // namespace

TMMF_FAT ReadStringListTable(const unsigned char *bytes) {
    TMMF_FAT fat;
    fat.Count = readInt32(bytes);
    for (int i = 0; i < 32; ++i) {
        fat.StartAdr[i] = readInt32(bytes + StartAdrOffset + 4 * i);
        fat.Size[i] = readInt32(bytes + SizeOffset + 4 * i);
    }
    return fat;
}

void WriteStringListTable(const TMMF_FAT &fat, unsigned char *bytes) {
    writeInt32(fat.Count, bytes);
    for (int i = 0; i < 32; ++i) {
        writeInt32(fat.StartAdr[i], bytes + StartAdrOffset + 4 * i);
        writeInt32(fat.Size[i], bytes + SizeOffset + 4 * i);
    }
}

TMMF_FAT ClearedStringListTable() {
    TMMF_FAT fat;
    fat.StartAdr[0] = StringListTableSize;
    return fat;
}

int UsableStringCount(std::int32_t count) {
    return std::clamp<std::int32_t>(count, 0, StringListCapacity);
}

bool RangeFits(std::int64_t start, std::int64_t length, std::int64_t limit) {
    // The subtraction comes after start is known to lie in 0 to limit, so it cannot overflow as
    // start + length could.
    return start >= 0 && length >= 0 && start <= limit && length <= limit - start;
}

std::optional<StringListEntry> FindStringListEntry(const TMMF_FAT &fat, int index,
                                                   std::int64_t mappingSize) {
    if (index < 0 || index >= UsableStringCount(fat.Count) || fat.Size[index] < 0)
        return std::nullopt;
    // Size counts bytes: 7 gives 3 units, and 6 bytes are checked below.
    const StringListEntry entry{fat.StartAdr[index], fat.Size[index] / 2};
    if (!RangeFits(entry.start, 2 * entry.units, mappingSize))
        return std::nullopt;
    return entry;
}

std::u16string ReadStringListEntry(const unsigned char *mapping, const StringListEntry &entry) {
    std::u16string text(std::size_t(entry.units), u'\0');
    const unsigned char *p = mapping + entry.start;
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = char16_t(p[2 * i] | p[2 * i + 1] << 8);
    return text;
}

StringListAppend AppendStringListEntry(TMMF_FAT &fat, std::u16string_view text,
                                       unsigned char *mapping, std::int64_t mappingSize) {
    if (text.empty())
        return StringListAppend::Empty;
    if (fat.Count >= StringListCapacity)
        return StringListAppend::Full;
    // Set again on each append that gets here, so slot 0 starts right behind the table even when
    // fat came in zeroed.
    fat.StartAdr[0] = StringListTableSize;
    const std::int32_t index = fat.Count;
    const std::int64_t start = index >= 0 ? fat.StartAdr[index] : -1;
    const std::int64_t n = 2 * std::int64_t(text.size());
    // The table may have been re-read from the mapping, so it is checked too.
    if (index < 0 || start < StringListTableSize || !RangeFits(start, n, mappingSize))
        return StringListAppend::DoesNotFit;
    unsigned char *p = mapping + start;
    for (std::size_t i = 0; i < text.size(); ++i) {
        p[2 * i] = static_cast<unsigned char>(text[i] & 0xFF);
        p[2 * i + 1] = static_cast<unsigned char>(text[i] >> 8);
    }
    fat.Size[index] = std::int32_t(n);
    // Texts lie end to end: 3 code units in slot 0 fill bytes 260 to 265, so slot 1 starts at 266.
    // Slot 30 is the last and sets no next start.
    if (index < StringListCapacity - 1)
        fat.StartAdr[index + 1] = std::int32_t(start + n);
    fat.Count = index + 1;
    WriteStringListTable(fat, mapping);
    return StringListAppend::Appended;
}
