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
#include "text/candidate_list.h"
#include "text/text.h"
#include "tools/mkbook/dictionary_source.h"

namespace {

// The tests search the finished sample book and measure the results against the text source it was
// built from, which is parsed again here. SetUp points the settings at the book's directory,
// discovers it, loads index tables and gaiji fonts, and puts the stream subbook aside, so that
// subbooks[i] and source.subbooks[i] are the same dictionary. Headings runs one search and turns
// its hits into Shift JIS strings, which the tests compare with strings built by Wide or
// StoredForm. The subbook pointers belong to the global book list and are good only until TearDown
// frees it.
class SampleBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = BuildDir() + "sample-book/";
        // The backend goes in before the first RegWrite call, so that the values land in this
        // fixture's own store and are there when DiscoverBooks reads them.
        SetSettingsBackend(&settings);
        RegWriteDword("test_mode", 1);
        RegWriteString("test_drives", root.c_str());
        RegWriteDword("hd_ok", 1);
        RegWriteDword("no_drive_srch", 1);
        ASSERT_EQ(DiscoverBooks(), 1) << "no book at " << root;
        for (Subbook* s = FirstSubbook(); s; s = s->next) {
            ASSERT_EQ(LoadIndexTable(s), 0) << s->title;
            LoadGaijiFonts(s);
            if (s->catalog->mediaKind == kStreamMediaKind) stream = s;
            else subbooks.push_back(s);
        }
        // A failed ASSERT in SetUp skips the test body, so the tests may index both subbooks
        // without checking.
        ASSERT_EQ(subbooks.size(), 2u);
        std::string error;
        ASSERT_TRUE(mkbook::ReadDictionarySource(TAVOLIN_SAMPLE_SOURCE, &source, &error)) << error;
        ASSERT_EQ(source.subbooks.size(), 3u);  // the third is the stream
    }
    void TearDown() override {
        // The list is freed while the settings are still in place, and the backend is withdrawn
        // before the settings member it points to is destroyed.
        FreeBookList();
        SetSettingsBackend(nullptr);
    }

    // SelectSubbook adds one subbook to the selection it is given, and 0 is the empty selection to
    // start from.
    BookSelection Both() const {
        return SelectSubbook(SelectSubbook(0, subbooks[0]->subbookId), subbooks[1]->subbookId);
    }
    BookSelection Only(int i) const { return SelectSubbook(0, subbooks[size_t(i)]->subbookId); }

    // Gives one string per hit, in hit order and with duplicates kept. A search that returns no
    // list gives an empty vector; a hit whose heading cannot be read gives an empty string, so the
    // number of hits still shows.
    std::vector<std::string> Headings(const char* word, uint32_t method, BookSelection selection) {
        request = SearchRequest();
        request.SetWord(word);
        std::vector<std::string> headings;
        HitListPtr hits = RunIndexSearch(request, selection, method, nullptr);
        if (!hits) return headings;
        // The headings as the result list shows them: read from the entries.
        for (SearchHit& hit : hits->hits) {
            DecodedTextPtr heading(ReadHeadings(&hit, 1));
            // Only two-byte characters are copied, so the string can be compared directly with the
            // full-width form that Wide and StoredForm produce.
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
    std::vector<Subbook*> subbooks;  // the two dictionaries
    Subbook* stream = nullptr;
    mkbook::DictionarySource source;
};

// Shift JIS of the full-width forms the book stores ("ａｐｐｌｅ").
std::string Wide(const char* ascii) {
    // Takes lower-case letters only, since it counts from 'a' through a run of consecutive codes:
    // 'e' is 4 further on, 0x8285, and goes out high byte first as 82 85. A capital or a space
    // would give some other character.
    std::string out;
    for (const char* p = ascii; *p; ++p) {
        const unsigned code = 0x8281 + unsigned(*p - 'a');  // ａ = 0x8281
        out += char(code >> 8);
        out += char(code & 0xFF);
    }
    return out;
}

// The source file's texts are UTF-8 (narrow literals here are Shift JIS).
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Shift JIS of a UTF-8 text as the book stores it: ASCII in its full-width form.
std::string StoredForm(const std::string& utf8) {
    std::string wide;
    for (unsigned char c : utf8) {
        if (c > 0x20 && c < 0x7F) {
            // The full-width forms U+FF01 to U+FF5E follow the order of ASCII 0x21 to 0x7E. 'a' is
            // 0x61, giving 0xFF41, which the next three lines write as the UTF-8 bytes EF BD 81. A
            // space and the bytes of characters that are already multibyte pass through unchanged.
            const unsigned code = 0xFF01 + (c - 0x21);
            wide += char(0xE0 | (code >> 12));
            wide += char(0x80 | ((code >> 6) & 0x3F));
            wide += char(0x80 | (code & 0x3F));
        } else {
            wide += char(c);
        }
    }
    std::string sjis;
    // ASSERT needs a function returning void, so a failed conversion is only recorded and the
    // caller goes on with whatever the string holds.
    EXPECT_TRUE(mkbook::Utf8ToSjis(wide, &sjis)) << utf8;
    return sjis;
}

// Converts without widening, which gives a query as it would be typed; matching it to the book's
// full-width text is left to the search under test.
std::string Sjis(const std::string& utf8) {
    std::string sjis;
    EXPECT_TRUE(mkbook::Utf8ToSjis(utf8, &sjis)) << utf8;
    return sjis;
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
        // SetUp ignores the result of LoadGaijiFonts, so fonts that did not load show up here,
        // before the glyph counts are read through the pointer.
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
    // A case passes when its heading is among the hits, whatever else is found. That lets the two
    // りんご cases run the same search over both books and each look for its own heading.
    for (const Case& c : cases) {
        const BookSelection selection = c.book < 0 ? Both() : Only(c.book);
        EXPECT_TRUE(Contains(Headings(c.word, c.method, selection), c.expected))
            << c.word << " method " << c.method;
    }
    EXPECT_TRUE(Headings("zyzzyva", kMethodNormal, Both()).empty());
}

TEST_F(SampleBookTest, EveryHeadingAndKeyOfTheSourceFindsItsEntry) {
    for (int book = 0; book < 2; ++book) {
        for (const mkbook::Entry& entry : source.subbooks[size_t(book)].entries) {
            // One heading is needed in two forms: for "apple" the query is five ASCII bytes, while
            // the heading read back is five full-width characters in ten bytes.
            const std::string heading = StoredForm(entry.heading);
            const std::string headingKey = Sjis(entry.heading);
            EXPECT_TRUE(Contains(Headings(headingKey.c_str(), kMethodExact, Only(book)), heading))
                << "line " << entry.line;
            // A key must lead to the heading of its entry, not to a copy of itself, so the
            // expected string stays the same through both inner loops.
            for (const std::string& key : entry.keys) {
                const std::string sjis = Sjis(key);
                EXPECT_TRUE(Contains(Headings(sjis.c_str(), kMethodNormal, Only(book)), heading))
                    << "line " << entry.line;
            }
            for (const std::string& word : entry.keywords) {
                const std::string sjis = Sjis(word);
                EXPECT_TRUE(Contains(Headings(sjis.c_str(), kMethodKeyword, Only(book)), heading))
                    << "line " << entry.line;
            }
        }
    }
}

TEST_F(SampleBookTest, KeywordAndMultiSearchCombineConditions) {
    std::array<std::string, kKeywordEditCount> edits;
    // Words go in as Shift JIS. The slots left empty put no condition on the result.
    edits[0] = "果物";
    edits[3] = "赤";  // second row: AND
    HitListPtr hits = KeywordSearch(edits, Only(0), nullptr);
    ASSERT_TRUE(hits);
    // Collected as a set, so that an entry hit more than once counts once, as it does in the
    // source.
    std::set<uint32_t> positions;
    for (SearchHit& hit : hits->hits) positions.insert(hit.textPosition);
    size_t both = 0;
    for (const mkbook::Entry& entry : source.subbooks[0].entries) {
        std::set<std::string> words(entry.keywords.begin(), entry.keywords.end());
        // The && yields 0 or 1, so an entry adds at most one however its keywords are listed.
        both += words.count(Utf8(u8"果物")) && words.count(Utf8(u8"赤"));
    }
    // Two or more matches in the source keep the equality below from passing on an empty result.
    EXPECT_GE(both, 2u);
    EXPECT_EQ(positions.size(), both);

    Subbook* subbook = nullptr;
    const IndexEntry* entry = nullptr;
    ASSERT_TRUE(FindMultiSearch(Only(1), subbooks[1]->multiSearches[0].commandId, &subbook, &entry));
    // The third condition is left blank and must not narrow the result: the count from the source
    // below looks at the first two alone.
    HitListPtr multi = MultiSearch(subbook, entry, subbooks[1]->multiSearches[0].commandId, Only(1),
                                   {"形容詞", "自然", ""});
    ASSERT_TRUE(multi);
    size_t matching = 0;
    for (const mkbook::Entry& entry : source.subbooks[1].entries) {
        // Conditions are numbered from 1 in the source, so 1 and 2 are the first two strings given
        // to MultiSearch. This loop's entry hides the IndexEntry pointer of the same name, which
        // is used again after the loop.
        auto kind = entry.conditions.find(1), field = entry.conditions.find(2);
        matching += kind != entry.conditions.end() && field != entry.conditions.end() &&
                    kind->second == Utf8(u8"形容詞") && field->second == Utf8(u8"自然");
    }
    EXPECT_GE(matching, 2u);
    EXPECT_EQ(multi->size(), matching);
    ASSERT_NE(subbook->multiSearches[0].entry, nullptr);
    ASSERT_FALSE(subbook->multiSearches[0].entry->multiSearch.empty());
    const MultiSearchEntry& firstCondition = subbook->multiSearches[0].entry->multiSearch[0];
    const std::vector<CandidateLine> candidates =
        ReadCandidateList(subbook, CandidateListPosition(firstCondition));
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[1].text, "動詞");
    // The third condition's list leads on to lists of its own, one per kana row.
    const MultiSearchEntry& thirdCondition = subbook->multiSearches[0].entry->multiSearch[2];
    const std::vector<CandidateLine> rows = ReadCandidateList(subbook, CandidateListPosition(thirdCondition));
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[1].text, "か行");
    // A target other than 0 is the position of a further list, read in the same way as the first;
    // 0 marks a line that leads nowhere further, such as く below.
    ASSERT_NE(rows[1].target, 0u);
    const std::vector<CandidateLine> kaRow = ReadCandidateList(subbook, rows[1].target);
    ASSERT_EQ(kaRow.size(), 7u);
    EXPECT_EQ(kaRow[2].text, "く");
    EXPECT_EQ(kaRow[2].target, 0u);
    // The text of the chosen line serves as the condition just as it was read, with no conversion.
    HitListPtr ku = MultiSearch(subbook, entry, subbook->multiSearches[0].commandId, Only(1), {"", "", kaRow[2].text});
    size_t startsWithKu = 0;
    for (const mkbook::Entry& e : source.subbooks[1].entries) {
        auto start = e.conditions.find(3);
        startsWithKu += start != e.conditions.end() && start->second == Utf8(u8"く");
    }
    ASSERT_TRUE(ku);
    EXPECT_EQ(ku->size(), startsWithKu);
}

TEST_F(SampleBookTest, EntriesCarryGaijiReferencesSoundsAndPictures) {
    request = SearchRequest();
    request.SetWord("welcome");
    HitListPtr hits = RunIndexSearch(request, Only(0), kMethodExact, nullptr);
    ASSERT_TRUE(hits);
    DecodedTextPtr text(ReadEntryText(&hits->hits[0]));
    ASSERT_TRUE(text);
    // This fills the glyph cache that CachedGaijiGlyph looks in below, so it has to come before
    // the loop.
    ASSERT_EQ(LoadGaijiForText(text.get()), 1);
    int wideGaiji = 0, narrowGaiji = 0;
    std::set<int> linkKinds;
    std::set<int> pictureKinds;
    for (const DisplayItem& item : text->items) {
        if (item.attributes.charFormat & kFormatGaiji) {
            // Any of the two low bits of charFormat marks a narrow character. The code alone does
            // not tell which of the two fonts to look in.
            const bool narrow = (item.attributes.charFormat & 3) != 0;
            (narrow ? narrowGaiji : wideGaiji)++;
            EXPECT_NE(CachedGaijiGlyph(subbooks[0]->gaijiFonts.get(), narrow, item.code), nullptr);
        }
        // Items outside a link have a null pointer here. The set keeps each kind once, however
        // many characters carry it.
        if (item.link) linkKinds.insert(item.link->linkKind);
    }
    EXPECT_EQ(wideGaiji, 3);
    EXPECT_EQ(narrowGaiji, 3);
    // The book's gaiji maps name its narrow (phonetic) gaiji, not the wide ones.
    for (Subbook* subbook : subbooks) {
        // The text comes from the first dictionary but is held against both maps, so the two must
        // agree on its codes.
        ASSERT_EQ(LoadGaijiMap(subbook), 1) << subbook->path;
        for (const DisplayItem& item : text->items) {
            if (!(item.attributes.charFormat & kFormatGaiji)) continue;
            const bool narrow = (item.attributes.charFormat & 3) != 0;
            EXPECT_EQ(MappedGaiji(subbook, narrow, item.Code()) != nullptr, narrow) << std::hex << item.Code();
        }
    }
    // The map gives its text as UTF-8: C3 A6 is 3 × 64 + 38 = 230, which is U+00E6.
    ASSERT_NE(MappedGaiji(subbooks[0], true, 0xA122), nullptr);
    EXPECT_EQ(*MappedGaiji(subbooks[0], true, 0xA122), "\xC3\xA6");  // æ
    EXPECT_EQ(linkKinds, (std::set<int>{kLinkReference, kLinkSound, kLinkPicture}));

    // Every reference of the entry leads to an entry that reads.
    for (const auto& link : text->links) {
        if (link->linkKind != kLinkReference) continue;
        DecodedTextPtr target(ReadEntryText(&link->reference.hit));
        EXPECT_TRUE(target);
    }
}

}  // namespace
