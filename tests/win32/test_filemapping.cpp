// The shared string list on a real named file mapping: written by Vorlane's
// side, read through OpenFileMappingW by Zentrel's, and a table that lies.
#include "link/stringlisttable.h"
#include "platform/win32/filemapping.h"
#include "sharedlistreader.h"
#include "sharedlistwriter.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The process id separates test runs going on at once, and the counter separates names within one
// run. A name used twice could open a mapping that is still alive.
std::wstring uniqueName(const wchar_t *what) {
    static int counter = 0;
    return L"zentrel-test-" + std::wstring(what) + L"-" + std::to_wstring(GetCurrentProcessId()) +
           L"-" + std::to_wstring(++counter);
}

std::int32_t intAt(const unsigned char *bytes, int offset) {
    std::int32_t value = 0;
    std::memcpy(&value, bytes + offset, 4); // x86 is little-endian, like the layout
    return value;
}

// The count lies at 0, the 32 starts from 4, the 32 sizes from 132 and the text from 260. "a"
// takes 2 bytes at 260, so "bc" starts at 262 with 4 bytes and the next free place is 262 + 4 =
// 266.
TEST(Win32StringList, AddingAAndBcLeavesTheByteExactLayoutForAReader) {
    const std::wstring name = uniqueName(L"layout");
    std::string error;
    auto writer = SharedListWriter::Create(name, error);
    ASSERT_TRUE(writer) << error;
    EXPECT_EQ(writer->Add(u"a"), StringListAppend::Appended);
    EXPECT_EQ(writer->Add(u"bc"), StringListAppend::Appended);

    auto raw = Win32FileMapping::OpenReadOnly(name, error);
    ASSERT_TRUE(raw) << error;
    EXPECT_EQ(raw->Size(), 32768);
    const Win32MappingView view = raw->Map(0, 32768, false);
    ASSERT_TRUE(view.IsValid());
    const unsigned char *b = view.Data();
    EXPECT_EQ(intAt(b, 0), 2);
    EXPECT_EQ(intAt(b, 4), 260);
    EXPECT_EQ(intAt(b, 132), 2);
    EXPECT_EQ(intAt(b, 8), 262);
    EXPECT_EQ(intAt(b, 136), 4);
    // Slot 2 is not counted yet but already holds the start for the next string.
    EXPECT_EQ(intAt(b, 12), 266);
    const unsigned char text[] = {0x61, 0, 0x62, 0, 0x63, 0};
    EXPECT_EQ(std::memcmp(b + 260, text, sizeof text), 0);

    SharedListReader reader(name);
    EXPECT_EQ(reader.Count(), 2);
    EXPECT_EQ(reader.GetString(0), u"a");
    EXPECT_EQ(reader.GetString(1), u"bc");
    // The start in slot 2 does not make it an entry; the count of 2 rules the index out.
    EXPECT_EQ(reader.GetString(2), u"");
}

// The limit is the number of slots, not space: 31 texts of 4 bytes take only 124 bytes. The
// refused empty text uses up no slot, since 31 more still fit after it.
TEST(Win32StringList, The32ndAddAndAnEmptyTextAreRefused) {
    std::string error;
    auto writer = SharedListWriter::Create(uniqueName(L"full"), error);
    ASSERT_TRUE(writer) << error;
    EXPECT_EQ(writer->Add(u""), StringListAppend::Empty);
    for (int i = 0; i < 31; ++i)
        ASSERT_EQ(writer->Add(u"日本"), StringListAppend::Appended) << i;
    EXPECT_EQ(writer->Add(u"one more"), StringListAppend::Full);
    EXPECT_EQ(writer->Count(), 31);
}

TEST(Win32StringList, TheReaderCannotWriteAndAReaderBeforeTheWriterReadsNothingForGood) {
    const std::wstring name = uniqueName(L"early");
    // The constructor looks for the mapping once. This reader never calls OpenIfMissing, so it
    // goes on reading nothing after the writer has appeared.
    SharedListReader early(name);
    EXPECT_FALSE(early.HasMapping());
    EXPECT_EQ(early.Error(), ""); // no mapping yet is no failure

    std::string error;
    auto writer = SharedListWriter::Create(name, error);
    ASSERT_TRUE(writer) << error;
    writer->Add(u"late");
    EXPECT_EQ(early.Count(), 0);
    EXPECT_EQ(early.GetString(0), u"");

    auto reader = Win32FileMapping::OpenReadOnly(name, error);
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->IsWritable());
    EXPECT_FALSE(reader->Map(0, 260, true).IsValid());
    // The raw handle is tried as well, so that the refusal is shown to come from the access it was
    // opened with and not only from a check in Map.
    EXPECT_FALSE(MapWin32View(reader->Handle(), 0, 260, true).IsValid());
}

TEST(Win32StringList, AWriterHandedASmallerExistingMappingWritesNothing) {
    const std::wstring name = uniqueName(L"small");
    std::string error;
    // While this handle is open the name belongs to the 4096-byte mapping, and creating it again
    // yields that one, whatever size is asked for.
    auto squatter = Win32FileMapping::Create(name, 4096, error);
    ASSERT_TRUE(squatter) << error;
    auto writer = SharedListWriter::Create(name, error); // gets the squatter's mapping
    ASSERT_TRUE(writer) << error;
    // The 12 bytes of text would fit behind the table at 260, yet the add is refused and the count
    // stays 0.
    EXPECT_EQ(writer->Add(u"record"), StringListAppend::DoesNotFit);
    SharedListReader reader(name);
    EXPECT_EQ(reader.Count(), 0);
}

TEST(Win32StringList, ViewsOutsideTheMappingAreRefused) {
    std::string error;
    auto mapping = Win32FileMapping::Create(uniqueName(L"views"), 32768, error);
    ASSERT_TRUE(mapping) << error;
    // 32767 + 1 ends exactly at the mapping's end and is allowed; 32767 + 2 is one byte too far.
    EXPECT_TRUE(mapping->Map(32767, 1, false).IsValid());
    EXPECT_FALSE(mapping->Map(32767, 2, false).IsValid());
    EXPECT_FALSE(mapping->Map(-1, 10, false).IsValid());
    // A length of 0 has to be refused explicitly, because Windows takes it to mean everything up
    // to the end.
    EXPECT_FALSE(mapping->Map(0, 0, false).IsValid());
    // A view inside the mapping that does not start on a view boundary.
    const Win32MappingView inner = mapping->Map(5000, 100, true);
    // Windows maps views only from multiples of its allocation granularity, and 5000 is none. The
    // pointer must still be to byte 5000 itself.
    ASSERT_TRUE(inner.WritableData());
    inner.WritableData()[99] = 1;
    // Byte 99 of the inner view is byte 5000 + 99 = 5099 of the mapping, seen here through a
    // second view.
    EXPECT_EQ(mapping->Map(0, 32768, false).Data()[5099], 1);
}

// Count, start and size go into the table as they are, start and size in bytes. The name in what
// becomes part of the test's name, so it may hold only letters, digits and underscores.
struct HostileCase {
    const char *what;
    std::int32_t count;
    std::int32_t start;
    std::int32_t size;
    int index;
    int expectedCount;
    const char16_t *expected;
};

class HostileTable : public ::testing::TestWithParam<HostileCase> {};

// Every slot of the table says the same; the text "ABC" lies at the start of
// the data and at the very end of the mapping. Whatever reaches past the end
// reads as empty.
TEST_P(HostileTable, NeverReadsOutsideTheMapping) {
    // The raw mapping stays open to the end of the test, since a named mapping vanishes with its
    // last handle and view.
    const HostileCase c = GetParam();
    const std::wstring name = uniqueName(L"hostile");
    std::string error;
    auto raw = Win32FileMapping::Create(name, 32768, error);
    ASSERT_TRUE(raw) << error;
    {
        const Win32MappingView view = raw->Map(0, 32768, true);
        unsigned char *p = view.WritableData();
        ASSERT_TRUE(p);
        TMMF_FAT fat;
        fat.Count = c.count;
        // Slot 31 gets the same valid entry as the others, so an empty result for it can only come
        // from the index check.
        for (int i = 0; i < 32; ++i) {
            fat.StartAdr[i] = c.start;
            fat.Size[i] = c.size;
        }
        WriteStringListTable(fat, p);
        const unsigned char text[] = {'A', 0, 'B', 0, 'C', 0};
        std::memcpy(p + 260, text, sizeof text);
        // 32762 + 6 = 32768, so this copy fills the last six bytes.
        std::memcpy(p + 32762, text, sizeof text);
    }
    SharedListReader reader(name);
    EXPECT_EQ(reader.Count(), c.expectedCount) << c.what;
    EXPECT_EQ(reader.GetString(c.index), std::u16string(c.expected)) << c.what;
}

// An odd size is cut to whole characters: 5 bytes give "AB". A count of 1000 is held to 31. 32764
// + 6 = 32770 lies past 32768. In overflowing_sum the two values would add up to -32 in 32 bits
// and slip under a plain comparison with the end.
INSTANTIATE_TEST_SUITE_P(
    Win32StringList, HostileTable,
    ::testing::Values(HostileCase{"well_formed", 1, 260, 6, 0, 1, u"ABC"},
                      HostileCase{"last_bytes_of_the_mapping", 1, 32762, 6, 0, 1, u"ABC"},
                      HostileCase{"odd_size", 1, 260, 5, 0, 1, u"AB"},
                      HostileCase{"negative_count", -5, 260, 6, 0, 0, u""},
                      HostileCase{"count_above_31", 1000, 260, 6, 30, 31, u"ABC"},
                      HostileCase{"slot_31", 1000, 260, 6, 31, 31, u""},
                      HostileCase{"huge_index", 1000, 260, 6, 1 << 30, 31, u""},
                      HostileCase{"negative_index", 3, 260, 6, -1, 3, u""},
                      HostileCase{"past_the_end", 1, 32764, 6, 0, 1, u""},
                      HostileCase{"start_beyond", 1, 40000, 2, 0, 1, u""},
                      HostileCase{"negative_start", 1, -4, 6, 0, 1, u""},
                      HostileCase{"negative_size", 1, 260, -2, 0, 1, u""},
                      HostileCase{"overflowing_size", 1, 260, 0x7FFFFFFF, 0, 1, u""},
                      HostileCase{"overflowing_sum", 1, 0x7FFFFFF0, 0x7FFFFFF0, 0, 1, u""}),
    [](const auto &param) { return std::string(param.param.what); });

// A one-page mapping whose table points past its end.
TEST(Win32StringList, AShortMappingIsNeverReadPastItsEnd) {
    const std::wstring name = uniqueName(L"short");
    std::string error;
    auto raw = Win32FileMapping::Create(name, 4096, error);
    ASSERT_TRUE(raw) << error;
    {
        const Win32MappingView view = raw->Map(0, 260, true);
        ASSERT_TRUE(view.WritableData());
        TMMF_FAT fat;
        fat.Count = 1;
        // 4000 + 200 = 4200 is past this mapping's 4096 bytes but well inside the usual 32768, so
        // the check must use the real size. The entry still counts, and only its text reads as
        // empty.
        fat.StartAdr[0] = 4000;
        fat.Size[0] = 200;
        WriteStringListTable(fat, view.WritableData());
    }
    SharedListReader reader(name);
    EXPECT_EQ(reader.Count(), 1);
    EXPECT_EQ(reader.GetString(0), u"");
}

} // namespace
