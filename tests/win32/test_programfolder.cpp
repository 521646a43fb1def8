/*
 * Checks how a program's folder is worked out: the text before the last slash or backslash, or
 * nothing if there is neither. The first test works on text alone; the second looks for its own
 * executable in the reported folder, so the test program must be called win32_misc_tests.exe.
 */
#include "platform/win32/programfolder.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(Win32ProgramFolder, IsTheFolderOfThePathWithoutTrailingSeparator) {
    const struct {
        const wchar_t *path;
        const wchar_t *folder;
    } cases[] = {
        {L"C:\\Program Files\\Zentrel\\Zentrel.exe", L"C:\\Program Files\\Zentrel"},
        {L"C:\\Zentrel.exe", L"C:"}, // AppDir + "\Zentrel.ini" is still a path
        {L"\\\\server\\share\\Zentrel.exe", L"\\\\server\\share"},
        {L"Z:/work/bin/zentrel.exe", L"Z:/work/bin"},
        {L"zentrel.exe", L""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FolderOfPath(c.path), c.folder) << c.path;
}

TEST(Win32ProgramFolder, TheExecutableFolderHoldsThisProgram) {
    const std::wstring folder = Win32ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), L'\\');
    const std::wstring self = folder + L"\\win32_misc_tests.exe";
    EXPECT_NE(GetFileAttributesW(self.c_str()), INVALID_FILE_ATTRIBUTES);
}

} // namespace
