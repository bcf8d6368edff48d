// The text reader and the page scanner on the real books: entry text as a
// reader expects it, references that reach the entries they name, previous
// and next texts through whole books.
#include <cstdint>
#include <map>

#include "tests/support/test_support.h"
#include "tests/text/text_fixture.h"

namespace {

const IndexEntry* Area(Subbook* s) { return FindIndexEntry(s, kIndexText); }
uint32_t AreaStart(Subbook* s) { return (Area(s)->startPage - 1) * kBlockSize; }
uint32_t AreaEnd(Subbook* s) { return (Area(s)->startPage + Area(s)->pageCount - 1) * kBlockSize; }

// Start positions of the texts of a subbook (all, or the first `limit`),
// following nextPosition.
std::vector<uint32_t> WalkTexts(Subbook* s, size_t limit = SIZE_MAX) {
    std::vector<uint32_t> starts;
    uint32_t pos = AreaStart(s);
    while (pos < AreaEnd(s) && starts.size() < limit) {
        SearchHit hit;
        DecodedTextPtr text = ReadAt(s, pos, hit);
        if (!text) {
            ADD_FAILURE() << "text at " << pos << " does not read";
            break;
        }
        starts.push_back(pos);
        if (text->nextPosition <= pos) {
            ADD_FAILURE() << "text at " << pos << " does not move on";
            break;
        }
        pos = text->nextPosition;
    }
    return starts;
}

// The first line of a text without its indent marker.
std::string FirstLine(const DecodedText* text) {
    std::string r = Render(text);
    if (r.rfind("<indent 1>", 0) == 0) r = r.substr(10);
    return r.substr(0, r.find('\n'));
}

class FeaturesBook : public ::testing::Test {
protected:
    void SetUp() override {
        dir = PrebuiltBook("features");
        if (dir.empty()) GTEST_SKIP() << "features book not available";
        book = LoadBook(dir);
        features = book.Find("FEATURES");
        extra = book.Find("EXTRA");
        ASSERT_TRUE(features && extra);
        ResetKeepTogetherToggles();
    }
    std::string dir;
    LoadedBook book;
    Subbook* features = nullptr;
    Subbook* extra = nullptr;
};

}  // namespace

TEST_F(FeaturesBook, EntriesDecodeToTheirTextAndMarks) {
    SearchHit hit;
    DecodedTextPtr ringo = ReadAt(features, AreaStart(features), hit);
    ASSERT_TRUE(ringo);
    EXPECT_EQ(Render(ringo.get()),
              "<indent 1>りんご【林檎】\nバラ科の落葉高木、またその果実。\n英語では[→ａｐｐｌｅ]。\n[【図】りんご畑の色]\n");
    ASSERT_EQ(ringo->links.size(), 2u);
    EXPECT_EQ(ringo->links[1]->linkKind, kLinkPicture);
    EXPECT_EQ(ringo->links[1]->mediaKind, kPictureColour);
    EXPECT_EQ(ringo->links[1]->colourPicture.block, 15u);
    EXPECT_EQ(ringo->links[1]->colourPicture.offset, 0);
    EXPECT_EQ(ringo->links[1]->colourPicture.pictureNumber, 1);
    EXPECT_EQ(ringo->links[1]->colourPicture.digitB, 9);

    std::map<std::string, DecodedTextPtr> byHeading;
    std::vector<SearchHit> hits(100);
    size_t n = 0;
    for (uint32_t at : WalkTexts(features)) {
        ASSERT_LT(n, hits.size());
        hits[n] = HitAt(features, at);
        DecodedTextPtr text(ReadEntryText(&hits[n++]));
        ASSERT_TRUE(text);
        byHeading[FirstLine(text.get())] = std::move(text);
    }
    ASSERT_EQ(byHeading.size(), 56u);  // 55 entries and the text after the mid-entry keyword

    const DecodedText* format = byHeading["しょしき【書式】"].get();
    ASSERT_TRUE(format);
    EXPECT_EQ(PlainText(format),
              "しょしき【書式】\n書式の見本。\n強調、ｉｔａｌｉｃ、ｂｏｌｄ、Ｈ２Ｏ、ｘ２。\nこの部分は分割禁止です。\n"
              "入れ子：強調の中の下付きと上付き。\n字下げ２\n字下げ３\n字下げ４\n字下げ５\n字下げ６\n\n"
              "空行の後の行（字下げ６のまま）。\n");
    std::map<std::string, uint32_t> formats;  // character -> charFormat where it first occurs
    int indents = 0;
    bool grouped = false;
    for (const DisplayItem& item : format->items) {
        if (!item.IsSingleByte()) formats.emplace(std::string(reinterpret_cast<const char*>(item.code), 2), item.attributes.charFormat);
        if (item.attributes.layoutFlags & kLayoutIndentMarker) indents = std::max(indents, IndentValue(item.attributes.layoutFlags));
        if (item.attributes.layoutFlags & kLayoutGroupMask) grouped = true;
    }
    EXPECT_EQ(formats["強"], kFormatEmphasis);
    // Latin letters stand in narrow text
    EXPECT_EQ(formats["ｉ"], kSizeNarrow | kFormatItalic);
    EXPECT_EQ(formats["ｂ"], kSizeNarrow | kFormatDecorated);
    EXPECT_EQ(formats["２"], kSizeNarrow | kFormatInSubscript);  // H2O: narrow inside the subscript
    EXPECT_EQ(formats["ｘ"], kSizeNarrow);
    EXPECT_EQ(formats["付"], kFormatEmphasis | kSizeSubscript | kFormatInSubscript);  // 下付き inside emphasis
    EXPECT_EQ(indents, 6);
    EXPECT_TRUE(grouped);

    const DecodedText* gaiji = byHeading["たかはし【{w:A121}橋】"].get();
    ASSERT_TRUE(gaiji);
    const DecodedText* narrow = byHeading["ｃａｆ{n:A121}"].get();
    ASSERT_TRUE(narrow);

    const DecodedText* sound = byHeading["おと【音】"].get();
    ASSERT_TRUE(sound);
    ASSERT_EQ(sound->links.size(), 3u);
    struct { uint16_t bits; uint32_t format; } expected[] = {{8, 0}, {16, 0}, {8, 0}};
    uint32_t lastEnd = 0;
    for (size_t i = 0; i < 3; ++i) {
        const LinkRecord& link = *sound->links[i];
        EXPECT_EQ(link.linkKind, kLinkSound);
        EXPECT_EQ(link.mediaKind, kSoundInBook);
        // the format word is read by its plain binary digits: 0x0012 = 18, 0x0002, 0x1002 = 4098
        EXPECT_EQ(link.sound.bitsPerSample, expected[i].bits) << i;
        uint32_t start = MakeTextPosition(link.sound.startBlock, link.sound.startOffset);
        uint32_t end = MakeTextPosition(link.sound.endBlock, link.sound.endOffset);
        EXPECT_LT(start, end);
        EXPECT_GT(start, lastEnd);
        lastEnd = end;
        EXPECT_NE(link.sound.hit, nullptr);
    }
    const DecodedText* pictures = byHeading["ずはん【図版】"].get();
    ASSERT_TRUE(pictures);
    ASSERT_EQ(pictures->links.size(), 5u);
    EXPECT_EQ(pictures->links[4]->colourPicture.block, 19u);
    EXPECT_EQ(pictures->links[4]->colourPicture.offset, 1536);
    EXPECT_EQ(pictures->links[4]->colourPicture.digitA, 2);  // q1 = 0x1209: JPEG
}

TEST_F(FeaturesBook, EveryReferenceReachesTheEntryItNames) {
    // label -> heading of the entry it leads to
    const std::map<std::string, std::string> targets = {
        {"ａｐｐｌｅ", "ａｐｐｌｅ"},        {"りんご", "りんご【林檎】"},
        {"箸", "はし【箸】"},                 {"端", "はし【端】"},
        {"ｄｉｃｔｉｏｎａｒｙ", "ｄｉｃｔｉｏｎａｒｙ"}, {"ｓｅｅ", "ｓｅｅ"},
        {"英語", "えいご【英語】"},           {"日本語", "にほんご【日本語】"},
        {"検索キー", "けんさくきー【検索キー】"}, {"じしょ", "じしょ【辞書】"},
        {"がっこう", "がっこう【学校】"},     {"たかはし【\xA1\x21橋】", "たかはし【{w:A121}橋】"},
        {"ｃａｔ", "ｃａｔ"},                 {"ねこ", "ねこ【猫】"},
    };
    int followed = 0;
    for (Subbook* s : {features, extra}) {
        for (uint32_t at : WalkTexts(s)) {
            SearchHit hit;
            DecodedTextPtr text = ReadAt(s, at, hit);
            ASSERT_TRUE(text);
            for (const auto& link : text->links) {
                if (link->linkKind != kLinkReference) continue;
                ASSERT_NE(link->reference.label, nullptr);
                auto it = targets.find(link->reference.label);
                ASSERT_NE(it, targets.end()) << "unexpected label at " << at;
                EXPECT_EQ(link->reference.hit.subbook, s);
                SearchHit target = HitAt(s, link->reference.hit.textPosition);
                DecodedTextPtr reached(ReadEntryText(&target));
                ASSERT_TRUE(reached);
                EXPECT_EQ(FirstLine(reached.get()), it->second);
                ++followed;
            }
        }
    }
    EXPECT_EQ(followed, 16);
}

TEST_F(FeaturesBook, PreviousAndNextTextsThroughBothContexts) {
    for (Subbook* s : {features, extra}) {
        std::vector<uint32_t> starts = WalkTexts(s);
        ASSERT_GT(starts.size(), 5u);
        for (size_t i = 1; i < starts.size(); ++i) {
            SearchHit hit = HitAt(s, starts[i]);
            BookFile file = OpenTextFile(s);
            int64_t previous = ScanBack(file, &hit, 30000, 30000, 1);
            SearchHit shown;
            DecodedTextPtr text = ReadAt(s, starts[i], shown);
            if (FirstLine(text.get()) == "ｄｉｃｔｉｏｎａｒｙ") {
                // first entry of the second context: the previous text is the
                // last heading of the first one (the text after the mid-entry
                // keyword has no heading of its own)
                EXPECT_EQ(previous, int64_t(starts[i - 2]));
            } else {
                EXPECT_EQ(previous, int64_t(starts[i - 1])) << "text " << i << " of " << s->path;
            }
        }
        // the first text of the area has none before it
        RecordingReporter reports;
        SearchHit first = HitAt(s, starts[0]);
        EXPECT_EQ(FindPreviousText(&first, nullptr), -1);
        EXPECT_EQ(reports.ids, std::vector<int>{kStrPreviousPageFailed});
        // the last text ends at the end of the area
        SearchHit lastHit;
        DecodedTextPtr last = ReadAt(s, starts.back(), lastHit);
        EXPECT_EQ(last->nextPosition, AreaEnd(s));
    }
}

// Every text of the small dictionaries reads, its heading reads the same in
// list mode, and each text's previous text is the one before it.
TEST(SmallBooks, EveryTextReadsAndFindsItsNeighbours) {
    struct Case { const char* book; const char* firstLine; size_t texts; } cases[] = {
        {"edict-small", "ヽ", 5000},
        {"gcide-small", "０", 2501},
    };
    for (const Case& c : cases) {
        std::string dir = PrebuiltBook(c.book);
        if (dir.empty()) continue;
        LoadedBook book = LoadBook(dir);
        ASSERT_FALSE(book.subbooks.empty()) << c.book;
        Subbook* s = book.subbooks.front().get();
        std::vector<uint32_t> starts = WalkTexts(s);
        ASSERT_EQ(starts.size(), c.texts) << c.book;
        int headingsChecked = 0, previousMismatches = 0;
        for (size_t i = 0; i < starts.size(); ++i) {
            SearchHit hit;
            DecodedTextPtr text = ReadAt(s, starts[i], hit);
            ASSERT_TRUE(text);
            if (i == 0) {
                EXPECT_EQ(FirstLine(text.get()), c.firstLine);
            }
            if (i % 97 == 0) {
                SearchHit listHit = HitAt(s, starts[i]);
                DecodedText* heading = ReadHeadings(&listHit, 1);
                ASSERT_NE(heading, nullptr);
                std::string expected = FirstLine(text.get());
                if (heading->itemCount < 24) {
                    EXPECT_EQ(Render(heading), expected) << c.book << " " << i;
                } else {
                    EXPECT_EQ(expected.rfind(Render(heading), 0), 0u) << c.book << " " << i;
                }
                ReleaseDecodedText(heading);
                ++headingsChecked;
            }
            if (i > 0) {
                BookFile file = OpenTextFile(s);
                if (ScanBack(file, &hit, 30000, 30000, 1) != int64_t(starts[i - 1])) ++previousMismatches;
            }
        }
        EXPECT_GT(headingsChecked, 20);
        EXPECT_EQ(previousMismatches, 0) << c.book;
    }
}

// The full dictionaries (when built): every text reads, and the previous text
// of every seventh one is the text before it. Under Wine, where every read
// opens the file through the emulated file system, the first 20000 texts.
TEST(FullBooks, TextsReadAndFindTheirPreviousTexts) {
    int booksChecked = 0;
    for (const char* name : {"edict", "gcide"}) {
        std::string dir = FullBook(name);
        if (dir.empty()) continue;
        LoadedBook book = LoadBook(dir);
        ASSERT_FALSE(book.subbooks.empty()) << name;
        Subbook* s = book.subbooks.front().get();
#ifdef _WIN32
        std::vector<uint32_t> starts = WalkTexts(s, 20000);
        EXPECT_EQ(starts.size(), 20000u) << name;
#else
        std::vector<uint32_t> starts = WalkTexts(s);
        EXPECT_GT(starts.size(), 100000u) << name;
#endif
        int mismatches = 0;
        BookFile file = OpenTextFile(s);
        for (size_t i = 1; i < starts.size(); i += 7) {
            SearchHit hit = HitAt(s, starts[i]);
            if (ScanBack(file, &hit, 30000, 30000, 1) != int64_t(starts[i - 1])) ++mismatches;
        }
        EXPECT_EQ(mismatches, 0) << name;
        ++booksChecked;
    }
    if (booksChecked == 0) GTEST_SKIP() << "full books not built";
}
