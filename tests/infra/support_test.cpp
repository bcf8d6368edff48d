// The test helpers find the shared books and make temporary files in the
// program's own path form, natively and under Wine.
#include "tests/support/test_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(TestSupport, PrebuiltBooksAreFoundInProgramPathForm) {
    std::string shared = SharedDir();
    SKIP_IF_EMPTY(shared, "shared test material");
#ifdef _WIN32
    EXPECT_EQ(shared.rfind("Z:\\", 0), 0u) << shared;
    EXPECT_EQ(shared.back(), '\\');
#else
    EXPECT_EQ(shared.front(), '/');
    EXPECT_EQ(shared.back(), '/');
#endif
    for (const char* name : {"features", "edict-small", "gcide-small"}) {
        std::string book = PrebuiltBook(name);
        ASSERT_FALSE(book.empty()) << name;
        EXPECT_EQ(book.rfind(shared, 0), 0u) << book;
        EXPECT_TRUE(std::filesystem::exists(book + "CATALOGS")) << book;
    }
    EXPECT_TRUE(PrebuiltBook("no-such-book").empty());
}

TEST(TestSupport, FullBooksAreFoundWhenBuilt) {
    // The test command builds both books and sets TAVOLIN_FULL_BOOKS; then
    // both must be found, also through the Windows path form under Wine.
    const char* root = std::getenv("TAVOLIN_FULL_BOOKS");
    if (!root || !*root) GTEST_SKIP() << "full books not built";
    for (const char* name : {"edict", "gcide"}) {
        std::string book = FullBook(name);
        ASSERT_FALSE(book.empty()) << name << " under " << root;
        EXPECT_TRUE(std::filesystem::exists(book + "CATALOGS")) << book;
    }
    EXPECT_TRUE(FullBook("no-such-book").empty());
}

TEST(TestSupport, TempDirsAreFreshAndWritable) {
    std::set<std::string> dirs;
    for (int i = 0; i < 3; ++i) {
        std::string dir = MakeTempDir("infra");
        ASSERT_FALSE(dir.empty());
        EXPECT_TRUE(std::filesystem::is_directory(dir)) << dir;
        EXPECT_TRUE(std::filesystem::is_empty(dir)) << dir;
        dirs.insert(dir);
    }
    EXPECT_EQ(dirs.size(), 3u);

    std::string dir = *dirs.begin();
    std::string bytes("a\0b\r\n\x81\x5c", 7);
    ASSERT_TRUE(WriteWholeFile(dir + "sub/deeper/file.bin", bytes));
    EXPECT_EQ(ReadAll(dir + "sub/deeper/file.bin"), bytes);
    EXPECT_FALSE(WriteWholeFile(dir + "sub/deeper/file.bin/below", bytes));
}

TEST(TestSupport, NarrowLiteralsAreShiftJis) {
    // 表 is 0x95 0x5C in Shift JIS: the trail byte is a backslash.
    const char text[] = "表示";
    ASSERT_EQ(sizeof text, 5u);
    EXPECT_EQ(std::memcmp(text, "\x95\x5c\x8e\xa6", 4), 0);
}

#ifdef _WIN32
TEST(TestSupport, WineRunsAsAJapaneseSystem) {
    EXPECT_EQ(GetACP(), 932u);
    EXPECT_EQ(GetOEMCP(), 932u);
}
#endif

}  // namespace
