// Option parsing, text rendering, the gaiji map and the code conversions of tavolin-cli.
#include <gtest/gtest.h>

#include "cli/encoding.h"
#include "book/gaiji_map.h"
#include "cli/options.h"
#include "cli/render.h"

namespace {

// Cuts at spaces and drops empty pieces, so runs of spaces give no empty argument. There is no
// quoting, so a value cannot contain a space.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < line.size()) {
        size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        if (end > start) out.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

TEST(CliOptions, ParsesGetoptStyleArguments) {
    CliOptions o;
    std::string error;
    // -pe sets two flags at once, -n5 carries its value in the same word, and the short and long
    // forms of -d and -b append to one list in the order given.
    ASSERT_TRUE(ParseCliOptions(Split("-d a --dir=b -pe -n5 -m backward -b 2 --book EDICT --json x y"), &o, &error))
        << error;
    EXPECT_EQ(o.directories, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(o.positions);
    EXPECT_TRUE(o.entries);
    EXPECT_EQ(o.limit, 5);
    EXPECT_EQ(o.method, CliMethod::Backward);
    EXPECT_EQ(o.subbooks, (std::vector<std::string>{"2", "EDICT"}));
    EXPECT_TRUE(o.json);
    EXPECT_EQ(o.words, (std::vector<std::string>{"x", "y"}));

    CliOptions batch;
    // A lone - turns on batch mode, and -- ends the options: the -p after it is a word, so
    // positions stays off.
    ASSERT_TRUE(ParseCliOptions(Split("-m exact - -- -p"), &batch, &error));
    EXPECT_TRUE(batch.batch);
    EXPECT_FALSE(batch.positions);
    EXPECT_EQ(batch.words, (std::vector<std::string>{"-p"}));
}

TEST(CliOptions, RejectsBadArguments) {
    // Unknown options, an unknown method, limits that are negative or no number, options without
    // their value, and a value given to a plain flag.
    const char* cases[] = {"-x", "--nope", "-m fuzzy", "-n -3", "-n", "--limit=abc", "--json=1", "-d"};
    for (const char* c : cases) {
        CliOptions o;
        std::string error;
        EXPECT_FALSE(ParseCliOptions(Split(c), &o, &error)) << c;
        EXPECT_FALSE(error.empty()) << c;
    }
}

// The separator is ; on Windows and : elsewhere. Empty pieces, from a doubled separator or one at
// the end, are dropped.
TEST(CliOptions, SplitsTheBookPath) {
#ifdef _WIN32
    EXPECT_EQ(SplitBookPath("a;;b;"), (std::vector<std::string>{"a", "b"}));
#else
    EXPECT_EQ(SplitBookPath("/a/b::/c:"), (std::vector<std::string>{"/a/b", "/c"}));
#endif
}

TEST(CliEncoding, ConvertsBetweenShiftJisAndUtf8) {
    // "辞書 abc ｶﾅ" in code page 932, with a 0x5C trail byte (表).
    const std::string sjis = "\x8E\xAB\x8F\x91 abc \xB6\xC5\x95\x5C";
    const std::string utf8 = "\xE8\xBE\x9E\xE6\x9B\xB8 abc \xEF\xBD\xB6\xEF\xBE\x85\xE8\xA1\xA8";
    EXPECT_EQ(SjisToUtf8(sjis), utf8);
    std::string back;
    EXPECT_TRUE(Utf8ToSjis(utf8, &back));
    EXPECT_EQ(back, sjis);
    // A lead byte at the end is dropped; an invalid pair gives U+FFFD.
    EXPECT_EQ(SjisToUtf8("a\x81"), "a");
    // 0x20 cannot be a trail byte, so only the lead byte is replaced and the space is kept.
    EXPECT_EQ(SjisToUtf8("\x81\x20"), "\xEF\xBF\xBD ");
    // A character without a Shift JIS form becomes '?'.
    EXPECT_FALSE(Utf8ToSjis("\xF0\x9F\x98\x80x", &back));
    // The call returns false but still writes the text: four UTF-8 bytes become one ? and the x
    // after them survives.
    EXPECT_EQ(back, "?x");
}

TEST(CliEncoding, SearchWordsKeepTheirLettersOrNameWhatCannotBeSearched) {
    // Some literals below are split in two because a hex escape takes in every hex digit that
    // follows it: the d after B3 would become part of the number.
    const struct {
        const char* utf8;
        const char* sjis;     // null: refused
        const char* problem;  // part of the message
    } cases[] = {
        {"na\xC3\xAFve", "naive", ""},                     // naïve
        {"caf\xC3\xA9", "cafe", ""},                       // café
        {"na\x69\xCC\x88ve", "naive", ""},                 // i + combining diaeresis
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "Lodz", ""},       // Łódź
        {"\xE3\x80\x9C", "\x81\x60", ""},                 // 〜 WAVE DASH, as EUC-JP text gives it
        {"\xC3\x97", "\x81\x7E", ""},                      // × is in the books' set
        {"stra\xC3\x9F" "e", nullptr, "\xC3\x9F (U+00DF)"},  // ß is no accented letter
        {"\xE9\xAB\x99", nullptr, "(U+9AD9)"},             // 髙: code page 932 only, not JIS X 0208
        {"\xF0\x9F\x98\x80", nullptr, "(U+1F600)"},
        {"a\xFF" "b", nullptr, "0xFF is not UTF-8"},
    };
    for (const auto& c : cases) {
        std::string sjis, problem;
        const bool ok = SearchWordToSjis(c.utf8, &sjis, &problem);
        EXPECT_EQ(ok, c.sjis != nullptr) << c.utf8;
        if (c.sjis) EXPECT_EQ(sjis, c.sjis) << c.utf8;
        else EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

// A decoded text built by hand: items as the text reader makes them.
class TextBuilder {
public:
    // Takes two bytes per item and leaves out an odd one at the end. Comparing i + 1 with the
    // size, rather than i with size - 1, keeps an empty string from wrapping below zero.
    TextBuilder& Chars(const std::string& sjis, uint32_t format = 0) {
        for (size_t i = 0; i + 1 < sjis.size(); i += 2) {
            DisplayItem item;
            item.code[0] = uint8_t(sjis[i]);
            item.code[1] = uint8_t(sjis[i + 1]);
            item.attributes.charFormat = format;
            item.link = link_;
            text.items.push_back(item);
        }
        return *this;
    }
    TextBuilder& Single(uint8_t code, uint32_t layout = 0) {
        DisplayItem item;
        item.code[0] = code;
        item.attributes.layoutFlags = layout;
        item.link = link_;
        text.items.push_back(item);
        return *this;
    }
    // The high byte goes first: 0xA121 becomes 0xA1, 0x21. Bit 0 of the format says narrow. Unlike
    // Chars and Single, this does not attach the current link.
    TextBuilder& Gaiji(uint16_t code, bool narrow) {
        DisplayItem item;
        item.code[0] = uint8_t(code >> 8);
        item.code[1] = uint8_t(code);
        item.attributes.charFormat = kFormatGaiji | (narrow ? 1u : 0u);
        text.items.push_back(item);
        return *this;
    }
    // Applies to the items that Chars and Single add from here on, until Link(nullptr) ends it.
    // Only the pointer is kept, so the record must outlive the text.
    TextBuilder& Link(LinkRecord* link) {
        link_ = link;
        return *this;
    }
    // Adds an end item on each call, so call it once; to render the same text again, use `text`
    // directly.
    DecodedText& Done() {
        Single(kItemEndOfText);
        text.itemCount = int32_t(text.items.size());
        return text;
    }
    DecodedText text;

private:
    LinkRecord* link_ = nullptr;
};

TEST(CliRender, WritesLinesIndentsReferencesGaijiAndMarks) {
    LinkRecord reference;
    reference.linkKind = kLinkReference;
    reference.reference.hit.textPosition = MakeTextPosition(2, 142);
    LinkRecord picture;
    picture.linkKind = kLinkPicture;
    picture.mediaKind = kPictureColour;
    picture.colourPicture.block = 15;
    picture.colourPicture.offset = 0;

    TextBuilder b;
    b.Chars("\x82\xA0")                               // あ
        .Single(kItemNewline)
        .Single(kItemTab, kLayoutIndentMarker | (3u << 16))
        .Chars("\x82\x60\x82\x82", kSizeNarrow)        // Ａｂ narrow: ASCII
        .Single(kItemNewline)
        .Link(&reference).Chars("\x82\xA2").Link(nullptr)  // い
        .Gaiji(0xA121, true)
        .Gaiji(0xB122, false)
        .Link(&picture).Single(kItemPicturePlaceholder).Link(nullptr)
        .Single(kItemNewline)
        .Single(kItemNewline);
    RenderOptions options;
    // The indent carries over to the third line, which has no tab item of its own, and the
    // newlines at the end are dropped. The reference gets an arrow before it and its position
    // after it; without a map, gaiji show as n or w with their code.
    EXPECT_EQ(RenderText(b.Done(), options),
              "\xE3\x81\x82\n    Ab\n    \xE2\x86\x92\xE3\x81\x84<2:142>{n:A121}{w:B122}[picture 15:0]");

    GaijiMap map;
    ASSERT_TRUE(map.Parse("hA121\tu00E9\n"));
    options.gaijiMap = &map;
    options.references = false;
    // With references off, the arrow, the position and the picture mark all go. The map turns A121
    // into é; B122 is not in it and keeps its code.
    EXPECT_EQ(RenderText(b.text, options), "\xE3\x81\x82\n    Ab\n    \xE3\x81\x84\xC3\xA9{w:B122}");
}

TEST(CliRender, KeepsAnArrowTheBookWroteAndTagsMarkup) {
    LinkRecord reference;
    reference.linkKind = kLinkReference;
    reference.reference.hit.textPosition = MakeTextPosition(3, 0);
    TextBuilder b;
    b.Link(&reference).Chars("\x81\xA8\x82\xA0").Link(nullptr)  // →あ
        .Chars("\x82\x60", kSizeNarrow | kFormatEmphasis)
        .Chars("\x82\x4F", kSizeSubscript);
    RenderOptions options;
    options.markup = true;
    // The linked text begins with an arrow of its own, so no second one is added. The subscript 0
    // is not narrow and stays full-width inside its tag.
    EXPECT_EQ(RenderText(b.Done(), options),
              "\xE2\x86\x92\xE3\x81\x82<3:0><em>A</em><sub>\xEF\xBC\x90</sub>");
}

TEST(CliRender, ClosesTagsBeforeLineBreaksAndWritesTheNarrowOpeningQuoteAsABackquote) {
    TextBuilder b;
    b.Chars("\x82\x60", kFormatEmphasis)                   // Ａ emphasised, to the end of the line
        .Single(kItemNewline)
        .Chars("\x82\x61", kFormatEmphasis)                // the emphasis goes on on the next line
        .Chars("\x81\x65\x82\x62\x81\x66", kSizeNarrow)  // ‘Ｃ’ narrow: `C'
        .Chars("\x82\x51", kSizeNarrow | kFormatInSubscript)  // ２ narrow inside a subscript
        .Single(kItemNewline)
        .Single(kItemNewline);
    RenderOptions options;
    options.markup = true;
    // Emphasis is closed before the newline and opened again after it, so no tag spans two lines.
    // The 2 is narrow by its size and a subscript by a separate flag, and both take effect.
    EXPECT_EQ(RenderText(b.Done(), options), "<em>\xEF\xBC\xA1</em>\n<em>\xEF\xBC\xA2</em>`C'<sub>2</sub>");
}

TEST(CliRender, FormatsPositionsAndJson) {
    EXPECT_EQ(FormatPosition(MakeTextPosition(31, 1950)), "31:1950");
    // Position 0 is the start of block 1. The line above reverses (31 - 1) * 2048 + 1950 = 63390.
    EXPECT_EQ(FormatPosition(0), "1:0");
    EXPECT_EQ(JsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
}

}  // namespace
