// A test program declared with GUI runs with an X server and the prefix's
// virtual desktop: it can make windows, and the screen is the desktop's.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(GuiTestRunner, WindowsCanBeCreatedOnTheVirtualDesktop) {
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    HWND hwnd = CreateWindowExW(0, L"STATIC", L"試験", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(hwnd, nullptr);
    wchar_t text[16] = {};
    GetWindowTextW(hwnd, text, 16);
    EXPECT_STREQ(text, L"試験");
    RECT rc = {};
    ASSERT_TRUE(GetWindowRect(hwnd, &rc));
    EXPECT_EQ(rc.right - rc.left, 200);
    EXPECT_TRUE(DestroyWindow(hwnd));
}

}  // namespace
