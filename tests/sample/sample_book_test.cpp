// The sample book made by mkbook from sample/sample-dict.txt: found by
// discovery through the settings the run script writes, and searchable by
// every method the viewer offers, with entries that carry gaiji, references,
// sounds and pictures.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "book/book.h"
#include "book/gaiji.h"
#include "search/keyword_search.h"
#include "search/search.h"
#include "settings/settings.h"
#include "tests/support/test_support.h"
#include "text/text.h"

namespace {

class SampleBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = BuildDir() + "sample-book/";
        SetSettingsBackend(&settings);
        RegWriteDword("test_mode", 1);
        RegWriteString("test_drives", root.c_str());
        RegWriteDword("hd_ok", 1);
        RegWriteDword("no_drive_srch", 1);
        ASSERT_EQ(DiscoverBooks(), 1) << "no book at " << root;
        for (Subbook* s = FirstSubbook(); s; s = s->next) {
            ASSERT_EQ(LoadIndexTable(s), 0) << s->title;
            LoadGaijiFonts(s);
            subbooks.push_back(s);
        }
        ASSERT_EQ(subbooks.size(), 2u);
    }
    void TearDown() override {
        FreeBookList();
        SetSettingsBackend(nullptr);
    }

    BookSelection Both() const {
        return SelectSubbook(SelectSubbook(0, subbooks[0]->subbookId), subbooks[1]->subbookId);
    }
    BookSelection Only(int i) const { return SelectSubbook(0, subbooks[size_t(i)]->subbookId); }

    std::vector<std::string> Headings(const char* word, uint32_t method, BookSelection selection) {
        request = SearchRequest();
        request.SetWord(word);
        std::vector<std::string> headings;
        HitListPtr hits = RunIndexSearch(request, selection, method, nullptr);
        if (!hits) return headings;
        // The headings as the result list shows them: read from the entries.
        for (SearchHit& hit : hits->hits) {
            DecodedTextPtr heading(ReadHeadings(&hit, 1));
            std::string text;
            if (heading)
                for (const DisplayItem& item : heading->items)
                    if (!item.IsSingleByte()) text.append(reinterpret_cast<const char*>(item.code), 2);
            headings.push_back(text);
        }
        return headings;
    }

    std::string root;
    MemorySettings settings;
    SearchRequest request;
    std::vector<Subbook*> subbooks;
};

// Shift JIS of the full-width forms the book stores ("ａｐｐｌｅ").
std::string Wide(const char* ascii) {
    std::string out;
    for (const char* p = ascii; *p; ++p) {
        const unsigned code = 0x8281 + unsigned(*p - 'a');  // ａ = 0x8281
        out += char(code >> 8);
        out += char(code & 0xFF);
    }
    return out;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    for (const std::string& s : list)
        if (s == item) return true;
    return false;
}

TEST_F(SampleBookTest, DiscoveredWithBothSubbooksAndTheirFeatures) {
    EXPECT_STREQ(subbooks[0]->title, "Ｔａｖｏｌｉｎ　サンプル英和辞典");
    EXPECT_STREQ(subbooks[1]->title, "Ｔａｖｏｌｉｎ　サンプル和英辞典");
    for (Subbook* s : subbooks) {
        for (uint8_t id : {kIndexText, kIndexMenu, kIndexCopyright, kIndexWholeMixed, kIndexWordMixed,
                           kIndexBackwardMixed, kIndexKeyword, kIndexCross, kIndexMonoPictures,
                           kIndexColourPictures})
            EXPECT_NE(FindIndexEntry(s, id), nullptr) << s->title << " index " << int(id);
        ASSERT_TRUE(s->gaijiFonts);
        EXPECT_EQ(s->gaijiFonts->wide.glyphCount, 3);
        EXPECT_EQ(s->gaijiFonts->narrow.glyphCount, 3);
    }
    EXPECT_NE(FindIndexEntry(subbooks[1], kIndexMultiSearch), nullptr);
}

TEST_F(SampleBookTest, HeadwordsAreFoundByEveryMethod) {
    struct Case {
        const char* word;
        uint32_t method;
        int book;  // -1: both
        std::string expected;
    };
    const Case cases[] = {
        {"apple", kMethodNormal, 0, Wide("apple")},
        {"APPLE", kMethodExact, 0, Wide("apple")},
        {"ran", kMethodNormal, 0, Wide("run")},        // through the base form
        {"apples", kMethodNormal, 0, Wide("apple")},
        {"straw", kMethodForward, 0, Wide("strawberry")},
        {"berry", kMethodBackward, 0, Wide("strawberry")},
        {"りんご", kMethodNormal, -1, "りんご"},        // the JE headword
        {"りんご", kMethodNormal, -1, Wide("apple")},   // and the EJ extra key
        {"林檎", kMethodExact, 1, "りんご"},
        {"ﾘﾝｺﾞ", kMethodNormal, 1, "りんご"},          // half-width katakana folds to the kana key
        {"たい", kMethodForward, 1, "たいよう"},
        {"果物", kMethodKeyword, 0, Wide("banana")},
        {"天気", kMethodCross, 1, "あめ"},
    };
    for (const Case& c : cases) {
        const BookSelection selection = c.book < 0 ? Both() : Only(c.book);
        EXPECT_TRUE(Contains(Headings(c.word, c.method, selection), c.expected))
            << c.word << " method " << c.method;
    }
    EXPECT_TRUE(Headings("zyzzyva", kMethodNormal, Both()).empty());
}

TEST_F(SampleBookTest, KeywordAndMultiSearchCombineConditions) {
    std::array<std::string, kKeywordEditCount> edits;
    edits[0] = "果物";
    edits[3] = "赤";  // second row: AND
    HitListPtr hits = KeywordSearch(edits, Only(0), nullptr);
    ASSERT_TRUE(hits);
    std::set<uint32_t> positions;
    for (SearchHit& hit : hits->hits) positions.insert(hit.textPosition);
    EXPECT_EQ(positions.size(), 3u);  // apple, cherry, strawberry

    Subbook* subbook = nullptr;
    const IndexEntry* entry = nullptr;
    ASSERT_TRUE(FindMultiSearch(Only(1), subbooks[1]->multiSearches[0].commandId, &subbook, &entry));
    HitListPtr multi = MultiSearch(subbook, entry, subbooks[1]->multiSearches[0].commandId, Only(1),
                                   {"形容詞", "自然", ""});
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi->size(), 3u);  // あおい, あつい and さむい
    ASSERT_NE(subbook->multiSearches[0].entry, nullptr);
    ASSERT_FALSE(subbook->multiSearches[0].entry->multiSearch.empty());
    const MultiSearchEntry& firstCondition = subbook->multiSearches[0].entry->multiSearch[0];
    const std::vector<CandidateLine> candidates =
        ReadCandidateList(subbook, CandidateListPosition(firstCondition));
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[1].text, "動詞");
}

TEST_F(SampleBookTest, EntriesCarryGaijiReferencesSoundsAndPictures) {
    request = SearchRequest();
    request.SetWord("welcome");
    HitListPtr hits = RunIndexSearch(request, Only(0), kMethodExact, nullptr);
    ASSERT_TRUE(hits);
    DecodedTextPtr text(ReadEntryText(&hits->hits[0]));
    ASSERT_TRUE(text);
    ASSERT_EQ(LoadGaijiForText(text.get()), 1);
    int wideGaiji = 0, narrowGaiji = 0;
    std::set<int> linkKinds;
    std::set<int> pictureKinds;
    for (const DisplayItem& item : text->items) {
        if (item.attributes.charFormat & kFormatGaiji) {
            const bool narrow = (item.attributes.charFormat & 3) != 0;
            (narrow ? narrowGaiji : wideGaiji)++;
            EXPECT_NE(CachedGaijiGlyph(subbooks[0]->gaijiFonts.get(), narrow, item.code), nullptr);
        }
        if (item.link) linkKinds.insert(item.link->linkKind);
    }
    EXPECT_EQ(wideGaiji, 3);
    EXPECT_EQ(narrowGaiji, 3);
    EXPECT_EQ(linkKinds, (std::set<int>{kLinkReference, kLinkSound, kLinkPicture}));

    // Every reference of the entry leads to an entry that reads.
    for (const auto& link : text->links) {
        if (link->linkKind != kLinkReference) continue;
        DecodedTextPtr target(ReadEntryText(&link->reference.hit));
        EXPECT_TRUE(target);
    }
}

}  // namespace
