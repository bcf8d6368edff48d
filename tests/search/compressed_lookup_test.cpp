// A lookup in a book kept compressed by ebzip: the index walk, the headings
// and the entry each open the text file anew, and still every slice they
// need is inflated once.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "platform/ebzip_file.h"
#include "tests/search/search_test_env.h"
#include "tests/support/ebzip_maker.h"
#include "tests/support/test_support.h"
#include "text/text.h"

namespace {

namespace fs = std::filesystem;

std::map<std::pair<std::string, uint64_t>, int> g_inflated;
void CountSlice(const std::string& name, uint64_t slice) { ++g_inflated[{name, slice}]; }

class CompressedLookupTest : public SearchTest, public ::testing::WithParamInterface<int> {
protected:
    ~CompressedLookupTest() override { SetEbzipSliceObserver(nullptr); }
    // The plain features book, compressed at the level into memory at B:\.
    bool LoadCompressedFeatures(int level) {
        const std::string shared = SharedDir();
        if (shared.empty()) return false;
        const fs::path book = fs::path(shared) / "books" / "prebuilt" / "features";
        if (!fs::is_directory(book)) return false;
        for (const auto& entry : fs::recursive_directory_iterator(book)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::string name = "B:\\" + fs::relative(entry.path(), book).string();
            if (entry.path().filename() == "CATALOGS") memory.AddFile(name, bytes);
            else memory.AddFile(name + ".ebz", MakeEbzip(bytes, {.level = level}));
        }
        SetFileSystem(&memory);
        subbooks = LoadRoots({"B:\\"});
        return !subbooks.empty();
    }
    std::vector<Subbook*> subbooks;
};

TEST_P(CompressedLookupTest, ALookupInflatesEachSliceItNeedsOnce) {
    // From the index table on: opening the book is the first lookup's start.
    g_inflated.clear();
    SetEbzipSliceObserver(CountSlice);
    if (!LoadCompressedFeatures(GetParam())) GTEST_SKIP() << "the prebuilt features book not available";
    for (const char* word : {"はし", "apple", "たかはし"}) {
        SCOPED_TRACE(word);
        HitListPtr hits = Search(word, kMethodForward, Only(subbooks[0]));
        ASSERT_TRUE(hits);
        DecodedText* headings = ReadHeadings(hits->hits.data(), int(hits->size()));
        ASSERT_NE(headings, nullptr);
        for (size_t i = 0; i < hits->size(); ++i) {
            DecodedText* entry = ReadEntryText(&(*hits)[i]);
            ASSERT_NE(entry, nullptr);
            ReleaseDecodedText(entry);
            ReleaseDecodedText(&headings[i]);
        }
    }
    EXPECT_FALSE(g_inflated.empty());
    for (const auto& [slice, count] : g_inflated) EXPECT_EQ(count, 1) << slice.first << " slice " << slice.second;
}

INSTANTIATE_TEST_SUITE_P(Levels, CompressedLookupTest, ::testing::Values(0, 5));

}  // namespace
