/*
 * Runs the two file helpers against real files in the scratch folder. The move test takes one
 * target through three states: missing, present, and finally with the temporary file used up, so
 * each step relies on the files the step before left. The flush test reads its file back only
 * after the descriptor is closed.
 */
#include "childprocess.h"
#include "platform/win32/filereplace.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace {

// Binary mode writes "\r\n" as it stands; text mode would make it "\r\r\n" and the comparisons
// would fail.
void writeFile(const std::wstring &path, const char *text) {
    FILE *file = _wfopen(path.c_str(), L"wb");
    ASSERT_TRUE(file);
    std::fputs(text, file);
    std::fclose(file);
}

TEST(Win32FileReplace, TheNewFileTakesThePlaceOfTheOldInOneStep) {
    const std::wstring folder = ScratchFolder();
    const std::wstring target = folder + L"\\Zentrel.ini";
    const std::wstring temp = folder + L"\\.Zentrel.ini.new";
    std::string error;

    writeFile(temp, "[MainForm]\r\n");
    ASSERT_TRUE(MoveWin32FileIntoPlace(temp, target, error)) << error; // no file yet
    writeFile(temp, "[Contents]\r\n");
    ASSERT_TRUE(MoveWin32FileIntoPlace(temp, target, error)) << error; // replaces it
    EXPECT_EQ(ReadWholeFile(target), "[Contents]\r\n");
    // The move must use up the temporary name, not copy from it.
    EXPECT_EQ(GetFileAttributesW(temp.c_str()), INVALID_FILE_ATTRIBUTES);

    EXPECT_FALSE(MoveWin32FileIntoPlace(temp, target, error)); // the temporary file is gone
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadWholeFile(target), "[Contents]\r\n");
}

TEST(Win32FileReplace, ForcesAnOpenFileToDisk) {
    const std::wstring path = ScratchFolder() + L"\\flushed";
    const int fd = _wopen(path.c_str(), _O_CREAT | _O_WRONLY | _O_BINARY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(_write(fd, "abc", 3), 3);
    std::string error;
    EXPECT_TRUE(FlushWin32File(fd, error)) << error;
    _close(fd);
    EXPECT_EQ(ReadWholeFile(path), "abc");
}

} // namespace
