#include "platform/win32/webopener.h"

#include <gtest/gtest.h>

namespace {

TEST(Win32WebOpener, OnlyWebAddressesWithAHostAreOpened) {
    for (const wchar_t *url : {L"https://api.twitter.com/oauth/authorize?oauth_token=abc",
                               L"http://127.0.0.1:8443/x", L"HTTPS://Example.com"})
        EXPECT_TRUE(IsWebAddress(url)) << url;
    // Files, programs, other schemes, and what could break out of the
    // browser's command line are refused before the shell sees them.
    for (const wchar_t *url :
         {L"", L"https://", L"http:///etc", L"file:///C:/Windows/System32/calc.exe",
          L"C:\\Windows\\System32\\calc.exe", L"\\\\server\\share\\x.exe", L"calc.exe",
          L"javascript:alert(1)", L"mailto:a@b.c", L"ms-settings:", L"https:\\\\host",
          L"https://host/a b", L"https://host/\"--new-window", L"https://host/\r\nx",
          L"https://host/\t", L"ftp://host/"}) {
        EXPECT_FALSE(IsWebAddress(url)) << url;
        EXPECT_FALSE(OpenWin32WebAddress(url)) << url;
    }
}

} // namespace
