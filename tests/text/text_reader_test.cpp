// The text reader over crafted entries: characters, attributes, marks and
// their link records, the heading rule, limits and damaged input.
#include <gmock/gmock.h>

#include "platform/release_check.h"
#include "tests/support/test_support.h"
#include "tests/text/text_fixture.h"

using bookwriter::Bytes;
using bookwriter::TextAddress;
using bookwriter::TextEncoder;

namespace {

// The match is on the first two bytes of the string against the item's code, and the first match
// in reading order wins. A test that probes one character's attributes therefore uses that
// character once in its text. The result is null when the character was not decoded, and many
// expectations below dereference it straight away.
const DisplayItem* FindItem(const DecodedText* text, const char* sjisChar) {
    for (const DisplayItem& item : text->items) {
        if (item.code[0] == uint8_t(sjisChar[0]) && item.code[1] == uint8_t(sjisChar[1])) return &item;
    }
    return nullptr;
}

// Masks the size bits out of charFormat, so emphasis or the in-subscript flag does not disturb the
// comparison. 99 marks a character that is missing from the text, which lets the expectation fail
// without dereferencing null.
uint32_t SizeOf(const DecodedText* text, const char* sjisChar) {
    const DisplayItem* item = FindItem(text, sjisChar);
    return item ? item->attributes.charFormat & kFormatSizeMask : 99;
}

}  // namespace

// Five words become five items: a JIS character, two gaiji, the newline and the zero word, which
// turns into the end item. At two bytes each that is the 10 bytes nextPosition moves on. The 後
// behind the zero word must not appear in this text; it is there so that something other than zero
// padding follows.
TEST(TextReader, DecodesCharactersGaijiAndEndOfText) {
    CraftedBook book;
    TextEncoder e;
    e.Word(0x3021).Gaiji(0xA121).Gaiji(0xB245).Newline().Word(0x0000).Text("後");
    uint32_t at = book.AddText(e);
    SearchHit hit;
    DecodedTextPtr text = ReadAt(book.Publish(), at, hit);
    ASSERT_TRUE(text);
    ASSERT_EQ(text->itemCount, 5);
    EXPECT_EQ(text->items[0].Code(), 0x889F);  // JIS 0x3021 as Shift JIS
    EXPECT_EQ(text->items[0].attributes, (ItemAttributes{0, 0x00FFFFFF, 0, 0}));
    EXPECT_EQ(text->items[1].Code(), 0xA121);
    EXPECT_TRUE(text->items[1].IsGaiji());
    EXPECT_EQ(text->items[2].Code(), 0xB245);
    EXPECT_TRUE(text->items[3].IsNewline());
    // A newline carries zero in its third attribute, where a character carries 0x00FFFFFF even
    // with no formatting in force.
    EXPECT_EQ(text->items[3].attributes, (ItemAttributes{0, 0, 0, 0}));
    EXPECT_EQ(text->items[4].Code(), 0);  // end of text; the zero word ended the entry
    // The text points back at the caller's SearchHit, so hit has to be a variable that lives as
    // long as the text is used.
    EXPECT_EQ(text->source, &hit);
    // the next text starts right after the zero word (no padding follows)
    EXPECT_EQ(text->nextPosition, at + 10);
}

// Inside 0x1F02 and 0x1F03 a zero word is passed over, while at the outer level it ends the entry.
// Here three of them stand between 前 and 後, and both characters still come out. 次 lies behind the
// closing code and belongs to the next text.
TEST(TextReader, NestedTextSkipsZeroWordsAndEndsAtItsClosingCode) {
    CraftedBook book;
    TextEncoder e;
    e.BeginNested().Text("前").Zeros(3).Text("後").EndNested().Text("次");
    uint32_t at = book.AddText(e);
    SearchHit hit;
    DecodedTextPtr text = ReadAt(book.Publish(), at, hit);
    ASSERT_TRUE(text);
    EXPECT_EQ(Render(text.get()), "前後");
    // next word (the next text) right after 0x1F03
    EXPECT_EQ(text->nextPosition, at + 2 + 2 + 6 + 2 + 2);
}

// The ending zero word fills bytes 2046 and 2047, so reading stops exactly at 2048 with a whole
// block of zeros ahead. The next position must stay at 2048; rounding up once more would give 4096
// and skip a block.
TEST(TextReader, NextPositionOnABlockBoundaryStaysThere) {
    CraftedBook book;
    TextEncoder e;
    e.Zeros(500);                     // the text starts at offset 1000 of its block
    e.Text(std::string(523, 'a'));    // up to 2046
    e.Word(0);                        // ends the text at 2046; padding follows at 2048
    e.Zeros(1024);
    uint32_t at = book.AddText(e);
    SearchHit hit;
    DecodedTextPtr text = ReadAt(book.Publish(), at + 1000, hit);
    ASSERT_TRUE(text);
    // The 523 letters are two bytes each, 1046 bytes from offset 1000 up to 2046. The end item
    // makes 524.
    EXPECT_EQ(text->itemCount, 524);
    EXPECT_EQ(text->nextPosition, at + 2048);
}

TEST(TextReader, AttributesCombineAsTheStackSays) {
    CraftedBook book;
    TextEncoder e;
    // 下 has two sizes in force, narrow from outside and subscript from inside. Ending the
    // subscript must bring narrow back, and ending narrow must bring back the normal size before 上
    // is read.
    e.Text("普").BeginNarrow().Text("狭").Subscript("下").EndNarrow().Superscript("上");
    e.Emphasis("強").Decoration(1, "斜").Decoration(3, "飾").Decoration(5, "無").Protection(4, "護");
    // Emphasis and subscript are opened by their raw codes and closed in reverse order, so 重 lies
    // in both. Its charFormat must hold the emphasis bit, the subscript size and the in-subscript
    // flag together.
    e.Word(0x1F12).Word(0x1F06).Text("重").Word(0x1F07).Word(0x1F13);
    e.Word(0x1F0E).BeginNarrow().Text("小").EndNarrow().Word(0x1F0F);
    e.Indent(3).Tab(12).Newline();
    uint32_t at = book.AddText(e);
    SearchHit hit;
    DecodedTextPtr text = ReadAt(book.Publish(), at, hit);
    ASSERT_TRUE(text);
    EXPECT_EQ(SizeOf(text.get(), "普"), kSizeNormal);
    EXPECT_EQ(SizeOf(text.get(), "狭"), kSizeNarrow);
    EXPECT_EQ(SizeOf(text.get(), "下"), kSizeSubscript);  // the last pushed size wins
    EXPECT_EQ(SizeOf(text.get(), "上"), kSizeSuperscript);
    // From here the whole charFormat is compared and not just its size bits, so a format left over
    // from an earlier mark would show up as an extra bit.
    EXPECT_EQ(FindItem(text.get(), "強")->attributes.charFormat, kFormatEmphasis);
    EXPECT_EQ(FindItem(text.get(), "斜")->attributes.charFormat, kFormatItalic);
    EXPECT_EQ(FindItem(text.get(), "飾")->attributes.charFormat, kFormatDecorated);
    EXPECT_EQ(FindItem(text.get(), "無")->attributes.charFormat, 0u);
    EXPECT_EQ(FindItem(text.get(), "護")->attributes.layoutFlags, kLayoutProtected);
    EXPECT_EQ(FindItem(text.get(), "重")->attributes.charFormat, kFormatEmphasis | kSizeSubscript | kFormatInSubscript);
    // Narrow text inside a superscript is drawn narrow and still lies in the superscript.
    EXPECT_EQ(FindItem(text.get(), "小")->attributes.charFormat, kSizeNarrow | kFormatInSuperscript);
    // The text closes with indent, tab, newline and the end item, which puts the indent fourth and
    // the tab third from the end.
    const DisplayItem& indent = text->items[size_t(text->itemCount) - 4];
    const DisplayItem& tab = text->items[size_t(text->itemCount) - 3];
    EXPECT_EQ(indent.code[0], kItemTab);
    // The third attribute tells the two markers apart and holds their number. An indent is 0x40
    // with its number from bit 16 up, so 3 gives 0x30040. A tab is 0x20 with its number from bit 8
    // up, so 12 gives 0xC20.
    EXPECT_EQ(indent.attributes, (ItemAttributes{0, 0, 0x40 + 3 * 65536, 0}));
    EXPECT_EQ(tab.attributes, (ItemAttributes{0, 0, 0x20 + 12 * 256, 0}));
    EXPECT_EQ(Render(text.get()), "普狭下上強斜飾無護重小<indent 3><tab 12>\n");
}

// Successive groups of one kind take the layout values 1 and 3 in turn, so two neighbouring groups
// can be told apart without a gap between them. Each of the three opening codes 0x1F10, 0x1FE4 and
// 0x1FE6 has its own toggle, which is why 四 and 前 start at 1 again after 三 had 1.
TEST(TextReader, KeepTogetherGroupsAlternateAndTabSegmentsAreCleared) {
    CraftedBook book;
    TextEncoder e;
    e.KeepTogether("一").KeepTogether("二").Word(0x1F10).Text("三").Newline().Word(0x1F11);
    e.Word(0x1FE4).Bcd(0).Text("四").Word(0x1FE5);
    // The newline falls inside this group and 残 follows it. The cleared stretch therefore ends at
    // the newline, 残 is back in the group, and no extra newline is added because the group does
    // not end with one.
    e.Word(0x1FE6).Bcd(0).Text("前").Tab(1).Text("後").Newline().Text("残").Word(0x1FE7);
    uint32_t at = book.AddText(e);
    SearchHit hit;
    DecodedTextPtr text = ReadAt(book.Publish(), at, hit);
    ASSERT_TRUE(text);
    auto group = [&](const char* c) { return FindItem(text.get(), c)->attributes.layoutFlags & kLayoutGroupMask; };
    EXPECT_EQ(group("一"), 1u);
    EXPECT_EQ(group("二"), 3u);
    EXPECT_EQ(group("三"), 1u);
    EXPECT_EQ(group("四"), 1u);
    EXPECT_EQ(group("前"), 1u);  // before the first tab nothing is cleared
    EXPECT_EQ(group("後"), 0u);  // the segment after the tab, cleared at the newline
    EXPECT_EQ(group("残"), 1u);
    // a group ending with a newline gets one more newline
    EXPECT_EQ(Render(text.get()), "一二三\n\n四前<tab 1>後\n残");
    // the toggles live on across reads
    EXPECT_EQ(CurrentKeepTogetherToggles().group1F10, 3u);
    // A toggle holds the value for the next group. Three 0x1F10 groups took 1, 3 and 1, which
    // leaves 3, and the single groups of the other two kinds took 1, which also leaves 3.
    EXPECT_EQ(CurrentKeepTogetherToggles().groupE4, 3u);
    EXPECT_EQ(CurrentKeepTogetherToggles().groupE6, 3u);
}

// An entry may hold one heading keyword; the next one is taken as the start of the following
// entry. The text is then trimmed back to just after its last newline, and the next position is
// set to the keyword, or to an indent code standing directly before it.
TEST(TextReader, SecondHeadingKeywordEndsTheEntry) {
    struct Case {
        const char* what;
        bool indentBefore;   // 0x1F09 n right before the second keyword
        bool newlineBefore;  // a newline before the cut
    } cases[] = {
        {"indent right before: next text at the indent code", true, true},
        {"no indent: next text at the keyword", false, true},
        {"no newline seen: nothing is trimmed", false, false},
    };
    for (const Case& c : cases) {
        CraftedBook book;
        TextEncoder e;
        e.Indent(1).Keyword(0x0100, "一");
        if (c.newlineBefore) e.Newline();
        e.Text("本文");
        if (c.newlineBefore) e.Newline();
        e.Text("残り");
        // Both offsets count from the start of the encoder's bytes, since the position in the book
        // is known only after AddText. Without an indent they are equal.
        uint32_t secondAt = uint32_t(e.Size());
        if (c.indentBefore) e.Indent(1);
        uint32_t keywordAt = uint32_t(e.Size());
        e.Keyword(0x0100, "二").Text("次の本文");
        // a keyword that is no heading (second nibble 2) does not cut
        e.Keyword(0x0200, "索");
        uint32_t at = book.AddText(e);
        SearchHit hit;
        DecodedTextPtr text = ReadAt(book.Publish(), at, hit);
        ASSERT_TRUE(text) << c.what;
        if (c.newlineBefore) {
            // 残り comes after the last newline, so it is trimmed, and with it the indent that leads
            // into the second keyword. The trimming does not move nextPosition, which still lies
            // beyond 残り.
            EXPECT_EQ(Render(text.get()), "<indent 1>一\n本文\n") << c.what;
        } else {
            EXPECT_EQ(Render(text.get()), c.indentBefore ? "<indent 1>一本文残り<indent 1>" : "<indent 1>一本文残り")
                << c.what;
        }
        // Beginning the next text at the indent code keeps that indent with the heading it belongs
        // to. Starting at the keyword would lose it.
        EXPECT_EQ(text->nextPosition, at + (c.indentBefore ? secondAt : keywordAt)) << c.what;
    }
}

// The cut falls while the reference is still open, so its closing code and target address are not
// reached and no record can be built. 参 stays in the text as a plain character, and 照 is trimmed
// because it follows the last newline.
TEST(TextReader, SecondHeadingInsideAMarkBuildsNoRecord) {
    CraftedBook book;
    TextEncoder e;
    e.BeginEntry(1, "一").Text("本").Newline();
    e.Open(0x1F42).Text("参").Newline().Text("照").Keyword(0x0100, "二").CloseReference(TextAddress{3, 4});
    e.Text("後");
    uint32_t at = book.AddText(e);
    SearchHit hit;
    DecodedTextPtr text = ReadAt(book.Publish(), at, hit);
    ASSERT_TRUE(text);
    EXPECT_EQ(Render(text.get()), "<indent 1>一\n本\n参\n");
    EXPECT_TRUE(text->links.empty());
}

// The label is the text of the reference without a leading arrow, and it is null when nothing
// remains, as for a lone arrow or an empty reference. The link record is made in those cases too,
// because the target does not depend on the label.
TEST(TextReader, ReferencesCarryTargetAndLabel) {
    struct Case {
        const char* text;
        const char* label;  // nullptr: no label
    } cases[] = {
        {"→apple", "ａｐｐｌｅ"},
        {"↓下へ", "下へ"},
        {"見よ", "見よ"},
        {"→", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        CraftedBook book;
        TextEncoder e;
        e.Text("前").Reference(c.text, TextAddress{12, 34}).Text("後");
        uint32_t at = book.AddText(e);
        SearchHit hit;
        Subbook* subbook = book.Publish();
        DecodedTextPtr text = ReadAt(subbook, at, hit);
        ASSERT_TRUE(text) << c.text;
        ASSERT_EQ(text->links.size(), 1u) << c.text;
        const LinkRecord& link = *text->links[0];
        EXPECT_EQ(link.linkKind, kLinkReference);
        // Addresses count blocks from 1 while positions count bytes from 0, so block 12 offset 34
        // becomes (12 - 1) * 2048 + 34 = 22562.
        EXPECT_EQ(link.reference.hit.textPosition, 11u * 2048 + 34);
        EXPECT_EQ(link.reference.hit.subbook, subbook);
        // The record holds a complete hit of its own, a list of one with the last flag set and no
        // heading.
        EXPECT_EQ(link.reference.hit.count, 1u);
        EXPECT_EQ(link.reference.hit.flags, kHitLast);
        EXPECT_TRUE(link.reference.hit.heading.empty());
        if (c.label) {
            ASSERT_NE(link.reference.label, nullptr) << c.text;
            EXPECT_STREQ(link.reference.label, c.label);
        } else {
            EXPECT_EQ(link.reference.label, nullptr) << c.text;
        }
        EXPECT_EQ(text->items.front().link, nullptr);
        // The last item is the end of the text, so the one before it is 後. Together with 前 this
        // shows that the link covers neither neighbour of the reference.
        EXPECT_EQ(text->items[text->items.size() - 2].link, nullptr);  // 後
    }
}

// Block 0 lies below the first valid block number. The usual conversion would wrap around to
// 0xFFFFF805 in 32 bits, so the expected position is 0, and the offset 5 is dropped with it. The
// record itself remains.
TEST(TextReader, ReferenceToBlockZeroHasNoTarget) {
    CraftedBook book;
    TextEncoder e;
    e.Reference("無", TextAddress{0, 5});
    uint32_t at = book.AddText(e);
    SearchHit hit;
    DecodedTextPtr text = ReadAt(book.Publish(), at, hit);
    ASSERT_TRUE(text);
    ASSERT_EQ(text->links.size(), 1u);
    EXPECT_EQ(text->links[0]->reference.hit.textPosition, 0u);
}

// The two kinds of mark differ in what they do to items already linked by an inner mark. Closing a
// candidate (0x1F43) fills in just the items that have no link yet, while closing a reference
// (0x1F42) puts its own link on everything inside it.
TEST(TextReader, CandidateMarksKeepInnerLinksAndReferencesReplaceThem) {
    CraftedBook book;
    TextEncoder e;
    // 0x1F43 around a reference: the inner one keeps its link
    e.Open(0x1F43).Text("外").Reference("内", TextAddress{5, 0}).Text("側").CloseCandidate(TextAddress{6, 0});
    // 0x1F42 around a candidate: replaced
    e.Open(0x1F42).Text("甲").Candidate("乙", TextAddress{7, 0}).CloseReference(TextAddress{8, 0});
    // 0x1F43 after a closing code of another mark, and inside emphasis
    e.Word(0x1F12).Candidate("丙", TextAddress{9, 0}).Word(0x1F13);
    uint32_t at = book.AddText(e);
    SearchHit hit;
    DecodedTextPtr text = ReadAt(book.Publish(), at, hit);
    ASSERT_TRUE(text);
    auto target = [&](const char* c) { return FindItem(text.get(), c)->link->reference.hit.textPosition; };
    // 外 and 側 share the outer candidate's block 6, position 5 * 2048, and 内 between them keeps
    // block 5.
    EXPECT_EQ(target("外"), 5u * 2048);
    EXPECT_EQ(target("内"), 4u * 2048);
    EXPECT_EQ(target("側"), 5u * 2048);
    EXPECT_EQ(target("甲"), 7u * 2048);
    EXPECT_EQ(target("乙"), 7u * 2048);
    EXPECT_EQ(target("丙"), 8u * 2048);
    EXPECT_EQ(FindItem(text.get(), "丙")->attributes.charFormat, kFormatEmphasis);
    // every record is owned once by the text, however many runs it has
    EXPECT_EQ(text->links.size(), 5u);
    // The outer candidate shows as two runs around 内 though it is one record. The record made for
    // 乙 was replaced on its item yet still counts among the five links.
    EXPECT_EQ(Render(text.get()), "[外][内][側][甲乙][丙]");
}

// The words to be skipped are mostly real characters, so a wrong skip length shows at once as an
// extra or a missing character in the result. The absence of brackets shows that none of these
// codes made a link.
TEST(TextReader, StrayClosingCodesAndCodesWithoutActionAreSkipped) {
    CraftedBook book;
    TextEncoder e;
    e.Text("一").Word(0x1F61).Text("消");                        // consumes one word
    e.Text("二").Word(0x1F62).Text("消消消");                     // consumes three
    e.Text("三").Word(0x1F4B).Text("隠れた文").Word(0x1F6B);      // no action: hidden
    e.Text("四").Word(0x1F45).Text("隠").Word(0x1F65);
    // The closing code is found by adding 0x20, so 0x1F20 hides everything up to 0x1F40. The pairs
    // 0x1F4B with 0x1F6B and 0x1F45 with 0x1F65 keep the same distance.
    e.Text("五").Word(0x1F20).Text("隠").Word(0x1F40);            // unknown: up to code + 0x20
    e.Text("六").Word(0x1F16).Word(0x1E12).Text("七");            // ignored codes and other words
    // This pair breaks the distance of 0x20: 0x1F14 ends at 0x1F15, and the two words between them
    // are dropped.
    e.Text("八").Word(0x1F14).Word(1).Word(2).Word(0x1F15).Text("九");
    uint32_t at = book.AddText(e);
    SearchHit hit;
    DecodedTextPtr text = ReadAt(book.Publish(), at, hit);
    ASSERT_TRUE(text);
    EXPECT_EQ(Render(text.get()), "一二三四五六七八九");
}

// A mark needs at least one item to carry its link. When its caption is empty the reader puts in a
// single-byte placeholder, 0x81 for a picture and 0x80 for CD audio; with a caption the characters
// carry the link and no placeholder appears.
TEST(TextReader, PictureAndCdAudioMarksMakeRecords) {
    CraftedBook book;
    TextEncoder e;
    e.MonoPicture(7, 1234, 56, "", TextAddress{20, 100});
    e.MonoPicture(8, 16, 16, "図", TextAddress{21, 0});
    e.ColourPicture(109, 3, "絵", TextAddress{22, 30});
    e.CdAudio(2, 1, 30, 15, 3, 5, 60, "");
    e.CdAudio(3, 0, 0, 0, 0, 10, 0, "曲");
    uint32_t at = book.AddText(e);
    SearchHit hit;
    Subbook* subbook = book.Publish();
    DecodedTextPtr text = ReadAt(subbook, at, hit);
    ASSERT_TRUE(text);
    EXPECT_EQ(Render(text.get()), "[<0x81>][図][絵][<0x80>][曲]");
    ASSERT_EQ(text->links.size(), 5u);
    const LinkRecord& mono = *text->links[0];
    EXPECT_EQ(mono.linkKind, kLinkPicture);
    EXPECT_EQ(mono.mediaKind, kPictureMonochrome);
    EXPECT_EQ(mono.monoPicture.pictureNumber, 7);
    EXPECT_EQ(mono.monoPicture.width, 1234);
    EXPECT_EQ(mono.monoPicture.height, 56);
    // Pictures keep the block number and offset as written in the book, still counted from 1,
    // unlike references, whose address is turned into a byte position.
    EXPECT_EQ(mono.monoPicture.block, 20u);
    EXPECT_EQ(mono.monoPicture.offset, 100);
    EXPECT_EQ(mono.monoPicture.hit, &hit);
    EXPECT_EQ(mono.monoPicture.caption, nullptr);
    const LinkRecord& colour = *text->links[2];
    EXPECT_EQ(colour.mediaKind, kPictureColour);
    EXPECT_EQ(colour.colourPicture.pictureNumber, 3);
    // The first operand, 109, is split by its decimal digits: digitA is the leading 1 and digitB
    // the final 9.
    EXPECT_EQ(colour.colourPicture.digitA, 1);
    EXPECT_EQ(colour.colourPicture.digitB, 9);
    EXPECT_EQ(colour.colourPicture.block, 22u);
    EXPECT_EQ(colour.colourPicture.offset, 30);
    const LinkRecord& cd = *text->links[3];
    EXPECT_EQ(cd.linkKind, kLinkSound);
    EXPECT_EQ(cd.mediaKind, kSoundCdAudio);
    EXPECT_EQ(cd.cdAudio.track, 2);
    EXPECT_EQ(cd.cdAudio.startMinute, 1);
    EXPECT_EQ(cd.cdAudio.startSecond, 30);
    EXPECT_EQ(cd.cdAudio.startFrame, 15);
    EXPECT_EQ(cd.cdAudio.lengthMinute, 3);
    EXPECT_EQ(cd.cdAudio.lengthSecond, 5);
    EXPECT_EQ(cd.cdAudio.lengthFrame, 60);
    EXPECT_STREQ(cd.cdAudio.drive, "B:");  // the book's root is B:\ (a drive letter)
}

// The format word is read digit by digit in decimal. The units choose the rate (0 for 44100, 1 for
// 22050, 2 for 11025) and a tens digit of 1 means 8 bits instead of 16. So 12 gives 8 bits at
// 11025, and 1100 gives sound format 3 at the default 16 bits and 44100.
TEST(TextReader, SoundMarksOfEveryTypeDigit) {
    struct Format {
        uint16_t word;
        uint32_t soundFormat;
        uint16_t bits;
        uint16_t rate;
    } formats[] = {
        {0, 0, 16, 44100},      // digits 0 0 0 0
        {1, 0, 16, 22050},      // units 1
        {12, 0, 8, 11025},      // tens 1, units 2
        {1100, 3, 16, 44100},   // thousands 1, hundreds 1
        {2010, 0, 8, 44100},    // thousands 2 (even), tens 1
    };
    for (int type = 0; type <= 9; ++type) {
        for (const Format& f : formats) {
            CraftedBook book;
            TextEncoder e;
            // Type 0 is CD audio, with a track and times in place of a format word and block
            // addresses, so it needs its own encoder call and yields a different kind of record.
            if (type == 0) {
                e.SoundCd(4, 2, 3, 4, 0, 30, 0, "音");
            } else {
                e.Sound(type, f.word, TextAddress{30, 10}, TextAddress{31, 2047}, "音");
            }
            e.Text("後");
            uint32_t at = book.AddText(e);
            SearchHit hit;
            DecodedTextPtr text = ReadAt(book.Publish(), at, hit);
            ASSERT_TRUE(text) << type;
            ASSERT_EQ(text->links.size(), 1u) << type;
            const LinkRecord& link = *text->links[0];
            EXPECT_EQ(link.linkKind, kLinkSound);
            EXPECT_EQ(FindItem(text.get(), "音")->link, &link);
            EXPECT_EQ(FindItem(text.get(), "後")->link, nullptr);
            if (type == 0) {
                EXPECT_EQ(link.mediaKind, kSoundCdAudio);
                EXPECT_EQ(link.cdAudio.track, 4);
                EXPECT_EQ(link.cdAudio.startSecond, 3);
                EXPECT_EQ(link.cdAudio.lengthSecond, 30);
                // The format words mean nothing for CD audio, so one pass is enough and the other
                // formats are skipped for this type.
                break;
            }
            EXPECT_EQ(link.mediaKind, kSoundInBook) << type;
            EXPECT_EQ(link.sound.soundFormat, f.soundFormat) << f.word;
            EXPECT_EQ(link.sound.bitsPerSample, f.bits) << f.word;
            EXPECT_EQ(link.sound.samplesPerSecond, f.rate) << f.word;
            EXPECT_EQ(link.sound.startBlock, 30u);
            EXPECT_EQ(link.sound.startOffset, 10);
            EXPECT_EQ(link.sound.endBlock, 31u);
            EXPECT_EQ(link.sound.endOffset, 2047);
            EXPECT_EQ(link.sound.hit, &hit);
        }
    }
}

// The limit does not cut the text at a fixed count. Once past it, the reader goes on to the next
// code that has an action, here the newline, so all 71680 characters are kept. Without the limit,
// the open emphasis would carry the read on to its closing code.
TEST(TextReader, BufferLimitStopsAtTheNextActionCode) {
    CraftedBook book;
    TextEncoder e;
    // 0x1F12 never closed: 70 blocks of characters, then a newline
    e.Word(0x1F12);
    for (int i = 0; i < 70 * 1024; ++i) e.Word(0x2422);  // あ
    e.Newline().Text("続").Word(0x1F13);
    uint32_t at = book.AddText(e);
    SearchHit hit;
    DecodedTextPtr text = ReadAt(book.Publish(), at, hit);
    ASSERT_TRUE(text);
    // ends right after the newline; the following read continues the entry
    EXPECT_EQ(text->itemCount, 70 * 1024 + 2);  // the characters, the newline, the end
    EXPECT_TRUE(text->items[size_t(text->itemCount) - 2].IsNewline());
    // The opening code takes 2 bytes, the characters 70 * 2048 and the newline 2, so the next read
    // starts at 続.
    EXPECT_EQ(text->nextPosition, at + 2 + 70 * 2048 + 2);
}

TEST(TextReader, DamagedInputFailsCleanlyOrCutsTheText) {
    // kNone: the text reads; otherwise the read fails with that fault
    struct Case {
        const char* what;
        std::function<void(TextEncoder&)> build;
        FaultKind fault;
    } cases[] = {
        {"unterminated block running into the end of the file",
         [](TextEncoder& e) { e.BeginNested().Text("終わらない"); }, FaultKind::kTruncated},
        {"unterminated emphasis", [](TextEncoder& e) { e.Word(0x1F12).Text("強"); }, FaultKind::kTruncated},
        {"nesting thousands deep",
         [](TextEncoder& e) {
             // None of the 5000 nested texts and subscripts is closed, yet this read is expected
             // to succeed, while a single unclosed block fails as truncated. The case guards
             // against nesting depth exhausting the program's stack.
             for (int i = 0; i < 5000; ++i) e.Word(i % 2 ? 0x1F06 : 0x1F02);
             e.Text("深");
         },
         FaultKind::kNone},
        {"attribute stack overflow",
         [](TextEncoder& e) {
             // 200 openings are more than the attribute stack holds, and the 300 endings are 100
             // more than were opened. Reading must go on through both the overflow and the surplus
             // endings.
             for (int i = 0; i < 200; ++i) e.BeginNarrow();
             e.Subscript("下");
             for (int i = 0; i < 300; ++i) e.EndNarrow();
             e.Text("普").Zeros(1);
         },
         FaultKind::kNone},
        {"garbage BCD operands",
         [](TextEncoder& e) {
             // The operands are not decimal digits, but their number is right: one for the indent,
             // five for the picture and three behind its closing code. The reader therefore stays
             // in step, and 後 is read as a character.
             e.Word(0x1F09).Word(0xFFFF).Word(0x1F44).Word(0xFFFF).Word(0xABCD).Word(0xFFFF).Word(0xFFFF)
                 .Word(0xFFFF).Word(0x1F64).Word(0xFFFF).Word(0xFFFF).Word(0xFFFF).Text("後").Zeros(1);
         },
         FaultKind::kNone},
        {"operands cut by the end of the file", [](TextEncoder& e) { e.Text("前").Word(0x1F4A).Bcd(1); },
         FaultKind::kTruncated},
        {"skip that never finds its code", [](TextEncoder& e) { e.Text("前").Word(0x1F4B).Text("無"); },
         FaultKind::kTruncated},
    };
    for (const Case& c : cases) {
        CraftedBook book;
        TextEncoder e;
        c.build(e);
        // no padding after the text: the file ends right there
        uint32_t at = book.NextTextPosition();
        // AppendRaw adds the bytes without the block padding that would otherwise supply zeros
        // after the text, so an unfinished mark really meets the end of the file.
        book.dict.honmon.AppendRaw(e.bytes());
        const uint64_t fileEnd = at + e.Size();
        Subbook* subbook = book.Publish();
        SearchHit hit = HitAt(subbook, at);
        BookFault fault;
        DecodedTextPtr text(ReadEntryText(&hit, &fault));
        EXPECT_EQ(bool(text), c.fault == FaultKind::kNone) << c.what;
        EXPECT_EQ(fault.kind, c.fault) << c.what;
        if (fault) {
            EXPECT_EQ(fault.file, TextFilePath(subbook)) << c.what;
            // Fault blocks are counted from 1, so a file that ends at byte 2056 reports 2056 /
            // 2048 + 1 = 2.
            EXPECT_EQ(fault.block, fileEnd / kBlockSize + 1) << c.what;  // the block the file ends in
        }
    }
}

// Two failures must stay distinct. A position that the index table places inside the text area but
// the file does not reach means a shortened copy, while a position outside the text area is simply
// wrong. The two huge positions also check that adding to them does not wrap around into the file.
TEST(TextReader, PositionsBeyondTheFileAreOutOfRangeOrATruncatedFile) {
    CraftedBook book;
    TextEncoder e;
    e.Text("一二三四").Newline();
    uint32_t first = book.AddText(e);
    uint32_t second = book.AddText(e);
    uint32_t third = book.AddText(e);
    // One text is four characters and a newline, 10 bytes. Six bytes leave three characters of the
    // second one, so its read starts well and then runs out.
    book.CutTextFile(second + 6);  // inside the second text; the index table still lists all three
    Subbook* subbook = book.Publish();
    struct Case {
        uint32_t position;
        FaultKind fault;
        uint32_t block;
    } cases[] = {
        {first, FaultKind::kNone, 0},
        {second, FaultKind::kTruncated, second / kBlockSize + 1},  // starts inside, runs off the end
        {third, FaultKind::kTruncated, third / kBlockSize + 1},    // inside the text area, past the file
        {0x7FFFFFF0u, FaultKind::kOutOfRange, 0x7FFFFFF0u / kBlockSize + 1},
        {0xFFFFFFFEu, FaultKind::kOutOfRange, 0xFFFFFFFEu / kBlockSize + 1},
    };
    for (const Case& c : cases) {
        SearchHit hit = HitAt(subbook, c.position);
        BookFault entryFault, headingFault;
        DecodedTextPtr text(ReadEntryText(&hit, &entryFault));
        // The hit has no heading position, so ReadHeadings falls back to the text position. Both
        // readers thus start at the same place and must report the same fault.
        DecodedTextPtr heading(ReadHeadings(&hit, 1, &headingFault));
        EXPECT_EQ(bool(text), c.fault == FaultKind::kNone) << c.position;
        EXPECT_EQ(bool(heading), c.fault == FaultKind::kNone) << c.position;
        for (const BookFault* fault : {&entryFault, &headingFault}) {
            EXPECT_EQ(fault->kind, c.fault) << c.position;
            EXPECT_EQ(fault->block, c.block) << c.position;
        }
    }
}

TEST(ReadHeadings, StopAtNewlineOrTwentyFourItems) {
    CraftedBook book;
    TextEncoder e;
    uint32_t first = 0;
    e.Text("見出し").Newline().Text("本文");
    uint32_t second = uint32_t(e.Size());
    // Thirty characters without a newline, so the limit of 24 is what ends this heading. The
    // nested text is left open, which lets a whole-heading read run on into the third one.
    e.BeginNested().Text("あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ");
    uint32_t third = uint32_t(e.Size());
    e.Text("下").Subscript("2").Word(0x1F42).Text("参").CloseReference(TextAddress{4, 0}).Text("見");
    e.Word(0x1F0B).Text("止").Word(0x1F0C);
    uint32_t at = book.AddText(e);
    Subbook* subbook = book.Publish();
    SearchHit hits[3];
    hits[0] = HitAt(subbook, 99999, at + first);  // the heading position is used
    hits[1] = HitAt(subbook, at + second);          // the text position when there is none
    hits[2] = HitAt(subbook, 0, at + third);
    // The result is one array with a record for each hit, in the order of the hits. Each record is
    // released separately and the array goes with the last of them, so a single DecodedTextPtr
    // cannot own it here.
    DecodedText* texts = ReadHeadings(hits, 3);
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(Render(&texts[0]), "見出し");
    // A heading's count holds no end item: 24 items are 24 characters. ReadEntryText, in contrast,
    // counts its end item.
    EXPECT_EQ(texts[1].itemCount, 24);
    EXPECT_EQ(PlainText(&texts[1]), "あいうえおかきくけこさしすせそたちつてとなにぬね");
    EXPECT_EQ(Render(&texts[2]), "下２参見");  // no link records in headings; 0x1F0B stops
    EXPECT_TRUE(texts[2].links.empty());
    EXPECT_EQ(SizeOf(&texts[2], "２"), kSizeSubscript);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(texts[i].source, &hits[i]);
    // Read whole, the same heading runs on to its end (the stop code of the next text).
    DecodedTextPtr whole(ReadHeadings(&hits[1], 1, nullptr, kWholeHeading));
    ASSERT_TRUE(whole);
    EXPECT_EQ(PlainText(whole.get()), "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ下２参見");
    ReleaseDecodedText(&texts[1]);
    ReleaseDecodedText(&texts[1]);  // a second release of the same record is noted and does nothing
    EXPECT_EQ(TakeSecondReleases(), 1);
    ReleaseDecodedText(&texts[0]);
    ReleaseDecodedText(&texts[2]);  // the last one frees the array
}

// One heading that cannot be read fails the whole call, and the good one before it is not
// returned. The fault names the block of the bad heading, so the caller can tell where the trouble
// lies.
TEST(ReadHeadings, AHeadingRunningIntoTheEndOfTheFileFailsTheCall) {
    CraftedBook book;
    TextEncoder good;
    good.Text("良").Newline();
    uint32_t at = book.AddText(good);
    uint32_t bad = book.NextTextPosition();
    TextEncoder e;
    e.Text("終");
    book.dict.honmon.AppendRaw(e.bytes());
    Subbook* subbook = book.Publish();
    SearchHit hits[2];
    hits[0] = HitAt(subbook, at);
    hits[1] = HitAt(subbook, bad);
    BookFault fault;
    EXPECT_EQ(ReadHeadings(hits, 2, &fault), nullptr);
    EXPECT_EQ(fault.kind, FaultKind::kTruncated);
    EXPECT_EQ(fault.block, bad / kBlockSize + 1);
    // A count of zero also gives null, so null alone does not mean a fault.
    EXPECT_EQ(ReadHeadings(hits, 0), nullptr);
    // The first hit read alone succeeds, which shows that the failure above came from the second.
    DecodedText* one = ReadHeadings(hits, 1);
    ASSERT_NE(one, nullptr);
    ReleaseDecodedText(one);
}

// A heading position at a mark that is never closed, with a long run of
// text after it: the heading ends at its item limit, or for a mark that
// hides its text at the stop, and takes the same bytes of the file however
// much text follows.
TEST(ReadHeadings, AnUnclosedMarkEndsAtTheHeadingsLimits) {
    // Marks that show their text end at the limit of 24 items. Marks that hide it produce no
    // items, so that limit cannot stop them and the amount read has to be bounded as well.
    struct Case {
        const char* what;
        std::function<void(TextEncoder&)> open;  // the opening code and its operands
        int32_t items;
    } cases[] = {
        {"emphasis", [](TextEncoder& e) { e.Word(0x1F12); }, 24},
        {"subscript", [](TextEncoder& e) { e.Word(0x1F06); }, 24},
        {"nested text", [](TextEncoder& e) { e.BeginNested().BeginNested(); }, 24},
        {"keyword", [](TextEncoder& e) { e.Word(0x1F41).Word(0x0100); }, 24},
        {"reference", [](TextEncoder& e) { e.Word(0x1F42); }, 24},
        {"monochrome picture", [](TextEncoder& e) { e.Word(0x1F44).Bcd(1).Bcd(0).Bcd(16).Bcd(0).Bcd(16); }, 24},
        {"colour picture",
         [](TextEncoder& e) {
             e.Word(0x1F4D);
             for (int i = 0; i < 9; ++i) e.Bcd(1);
         },
         24},
        {"CD audio", [](TextEncoder& e) { e.Word(0x1F48).Bcd(100).Bcd(0).Bcd(0).Bcd(100).Bcd(0); }, 24},
        {"sound",
         [](TextEncoder& e) {
             e.Word(0x1F4A).Bcd(1).Word(0);
             for (int i = 0; i < 6; ++i) e.Bcd(1);
         },
         24},
        {"a code without action hides what follows", [](TextEncoder& e) { e.Word(0x1F4B); }, 0},
        {"an unknown code hides what follows", [](TextEncoder& e) { e.Word(0x1F20); }, 0},
    };
    // The buffers up to the one whose refill raised the stop.
    constexpr uint64_t kHeadingReach = 3 * kBlockSize;
    for (const Case& c : cases) {
        uint64_t bytes[2] = {};
        int i = 0;
        // 4000 characters are 8000 bytes, already beyond the 6144 bytes a heading may take, so
        // both lengths have to be stopped by a limit and not by the newline.
        for (int following : {4000, 100000}) {  // the second is past the entry's cap
            CraftedBook book;
            TextEncoder e;
            c.open(e);
            for (int k = 0; k < following; ++k) e.Word(0x2422);  // あ
            e.Newline();
            uint32_t at = book.AddText(e);
            Subbook* subbook = book.Publish();
            // The counter is put in front of the book's files after Publish, so what loading the
            // book reads is not counted.
            CountingFileSystem counting(book.files);
            ScopedFileSystem scoped(counting);
            SearchHit hit = HitAt(subbook, 0, at);
            BookFault fault;
            DecodedTextPtr heading(ReadHeadings(&hit, 1, &fault));
            ASSERT_TRUE(heading) << c.what << " " << DescribeFault(fault);
            EXPECT_EQ(heading->itemCount, c.items) << c.what;
            EXPECT_LE(counting.bytesRead, kHeadingReach) << c.what;
            bytes[i++] = counting.bytesRead;
        }
        // Equal counts for 8000 and 200000 bytes of text show that the cost of a heading does not
        // grow with what follows it.
        EXPECT_EQ(bytes[0], bytes[1]) << c.what;
    }
}

// The four ways into the text file must name the same missing file, with block 0 because no block
// was reached. The readers return null and the backward searches -1.
TEST(TextReader, MissingTextFileIsNamed) {
    Subbook subbook;
    std::snprintf(subbook.path, sizeof subbook.path, "Q:\\NOWHERE");
    MemoryFileSystem empty;
    ScopedFileSystem scoped(empty);
    RecordingReporter reports;
    SearchHit hit = HitAt(&subbook, 2048);
    BookFault faults[4];
    EXPECT_EQ(ReadEntryText(&hit, &faults[0]), nullptr);
    EXPECT_EQ(ReadHeadings(&hit, 1, &faults[1]), nullptr);
    EXPECT_EQ(FindPreviousText(&hit, nullptr, &faults[2]), -1);
    // A file object that was not opened stands for a failed open, so ScanBack has to take the path
    // from the hit's subbook.
    BookFile none;
    EXPECT_EQ(ScanBack(none, &hit, 30000, 30000, 1, &faults[3]), -1);
    for (const BookFault& fault : faults) {
        EXPECT_EQ(fault.kind, FaultKind::kCannotOpen);
        EXPECT_EQ(fault.file, "Q:\\NOWHERE\\data\\honmon");
        EXPECT_EQ(fault.block, 0u);
    }
    // The four calls together make a single report to the user, the one for the previous page. The
    // other failures are left to the returned fault.
    EXPECT_EQ(reports.ids, std::vector<int>{kStrPreviousPageFailed});
    EXPECT_EQ(ReadEntryText(nullptr), nullptr);
    ReleaseDecodedText(nullptr);
}

// A refused push still has to be matched by its own ending. Above the base there is room for 63
// entries, so the 64th opening is refused. The first ending cancels that one and the other 62
// remove real entries, leaving one narrow entry for 狭. If refused pushes were forgotten, 63
// endings would empty the stack and 狭 would come out normal.
TEST(TextReader, RefusedPushesAreNotTakenBackFromOuterEntries) {
    CraftedBook book;
    TextEncoder e;
    // 64 narrow passages opened (the last push is refused: the stack holds
    // 64 entries with the base), 63 ended: one is still open
    for (int i = 0; i < 64; ++i) e.BeginNarrow();
    for (int i = 0; i < 63; ++i) e.EndNarrow();
    e.Text("狭").EndNarrow().Text("普");
    uint32_t at = book.AddText(e);
    SearchHit hit;
    DecodedTextPtr text = ReadAt(book.Publish(), at, hit);
    ASSERT_TRUE(text);
    EXPECT_EQ(SizeOf(text.get(), "狭"), kSizeNarrow);
    EXPECT_EQ(SizeOf(text.get(), "普"), kSizeNormal);
}

// The inner 0x1F03 stands where the mark's own closing code should be. It ends that mark and not
// the nested text around it, and the mark is then finished as usual: operands read, record built,
// extra newline added. Skipping the operands would turn the address words into text before 後.
TEST(TextReader, MarksEndedByTheNestedTextEndStillTakeTheirOperands) {
    struct Case {
        const char* what;
        std::function<void(TextEncoder&)> build;
        const char* rendered;
        size_t links;
    } cases[] = {
        {"a reference cut by 0x1F03 reads the position after it and links its text",
         [](TextEncoder& e) { e.Open(0x1F42).Text("参").EndNested().Address(TextAddress{5, 6}); }, "前[参]後", 1},
        {"a picture likewise gets its placeholder and record",
         [](TextEncoder& e) {
             e.Word(0x1F44);
             for (int i = 0; i < 5; ++i) e.Bcd(1);
             e.EndNested().Address(TextAddress{7, 0});
         },
         "前[<0x81>]後", 1},
        {"a keep-together group ending with a newline before 0x1F03 gets one more newline",
         [](TextEncoder& e) { e.Word(0x1F10).Text("一").Newline().EndNested(); }, "前一\n\n後", 0},
    };
    for (const Case& c : cases) {
        CraftedBook book;
        TextEncoder e;
        e.BeginNested().Text("前");
        c.build(e);
        e.Text("後").EndNested();  // the entry goes on after the inner 0x1F03
        uint32_t at = book.AddText(e);
        SearchHit hit;
        DecodedTextPtr text = ReadAt(book.Publish(), at, hit);
        ASSERT_TRUE(text) << c.what;
        EXPECT_EQ(Render(text.get()), c.rendered) << c.what;
        ASSERT_EQ(text->links.size(), c.links) << c.what;
        if (c.links && text->links[0]->linkKind == kLinkReference) {
            // Block 5 offset 6 is 4 * 2048 + 6 = 8198, so the address was read from the words
            // behind 0x1F03.
            EXPECT_EQ(text->links[0]->reference.hit.textPosition, 4u * 2048 + 6) << c.what;
        }
    }
}

// A newline or tab is a single-byte item. It is copied into the label as its control character and
// closes it, so 出 and 先 are left out of the labels although they belong to the marks.
TEST(TextReader, ReferenceLabelEndsAfterASingleByteItem) {
    CraftedBook book;
    TextEncoder e;
    e.Open(0x1F42).Text("見").Newline().Text("出").CloseReference(TextAddress{3, 0});
    e.Open(0x1F42).Text("→").Tab(2).Text("先").CloseReference(TextAddress{3, 0});
    uint32_t at = book.AddText(e);
    SearchHit hit;
    DecodedTextPtr text = ReadAt(book.Publish(), at, hit);
    ASSERT_TRUE(text);
    ASSERT_EQ(text->links.size(), 2u);
    EXPECT_STREQ(text->links[0]->reference.label, "見\n");
    EXPECT_STREQ(text->links[1]->reference.label, "\t");  // the arrow is left out
}

// The end item is given the format in force where the text stops, here narrow, together with the
// 0x00FFFFFF of a character. It differs in this from a newline, whose attributes are zero.
TEST(TextReader, EndOfTextTakesTheAttributesInForce) {
    CraftedBook book;
    TextEncoder e;
    e.BeginNarrow().Text("狭");  // never ended
    uint32_t at = book.AddText(e);
    SearchHit hit;
    DecodedTextPtr text = ReadAt(book.Publish(), at, hit);
    ASSERT_TRUE(text);
    ASSERT_EQ(text->itemCount, 2);
    EXPECT_EQ(text->items[1].Code(), 0);
    EXPECT_EQ(text->items[1].attributes, (ItemAttributes{0, 0x00FFFFFF, 0, kSizeNarrow}));
}

// The limit is passed inside the mark, and the first code after it is the mark's closing code. Its
// trailer must be consumed before the read stops; otherwise the next text would begin at 0x1234
// and show it as a character.
TEST(TextReader, TrailerOfAMarkClosedPastTheBufferLimitIsConsumed) {
    CraftedBook book;
    TextEncoder e;
    e.Word(0x1F47);
    for (int i = 0; i < 65 * 1024; ++i) e.Word(0x2422);  // past the 64-buffer limit
    e.Word(0x1F67).Word(0x1234).Word(0x1E01);            // the trailer: one word and a 0x1Exx word
    // 2 bytes of opening code, 133120 of characters and 6 of closing code and trailer put this at
    // 133128.
    uint32_t after = uint32_t(e.Size());
    e.Text("後");
    uint32_t at = book.AddText(e);
    SearchHit hit;
    DecodedTextPtr text = ReadAt(book.Publish(), at, hit);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->itemCount, 65 * 1024 + 1);  // stopped after the mark
    EXPECT_EQ(text->nextPosition, at + after);
}

// After the ending zero word the reader looks at the next word: zero means padding and moves the
// next position to the following block, anything else leaves it where it is. The check has to work
// where a 256-byte piece ends, which 127 characters and the zero word fill exactly, and where the
// file has no further word.
TEST(TextReader, NextPositionAtPieceAndFileEnds) {
    struct Case {
        const char* what;
        int characters;     // before the ending zero word
        bool padding;       // zero padding follows (else the file ends)
        bool oddByte;       // one more byte ends the file
        uint32_t expected;  // next position, from the text's start
    } cases[] = {
        {"padding from a piece boundary: the next block", 127, true, false, 2048},
        {"file ends at a piece boundary: right after the zero", 127, false, false, 256},
        {"a final odd zero byte is no word", 1, false, true, 4},
    };
    for (const Case& c : cases) {
        CraftedBook book;
        TextEncoder e;
        for (int i = 0; i < c.characters; ++i) e.Word(0x2422);
        e.Word(0);
        if (c.padding) e.Zeros(8);
        Bytes bytes = e.bytes();
        // The encoder writes whole words, so the odd byte is added to a copy. Half a word must not
        // be taken for padding, so the next position stays at 4, behind one character and the zero
        // word.
        if (c.oddByte) bytes.push_back(0);
        uint32_t at = book.NextTextPosition();
        book.dict.honmon.AppendRaw(bytes);
        SearchHit hit;
        DecodedTextPtr text = ReadAt(book.Publish(), at, hit);
        ASSERT_TRUE(text) << c.what;
        EXPECT_EQ(text->itemCount, c.characters + 1) << c.what;
        EXPECT_EQ(text->nextPosition, at + c.expected) << c.what;
    }
}
