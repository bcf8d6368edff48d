// The text reader's escape-code actions: the code table and what each code
// does to the items, the attribute stack and the link records. The buffers
// and decoding loops they call back into are in text_reader.cpp.
#include <algorithm>
#include <iterator>
#include <string>

#include "text/text_reader.h"

using namespace textcodes;

namespace textreader {

namespace {

// Measured from the start of the indent code to the start of the keyword code. An indent code and
// its operand take two 16-bit words, so a keyword right behind them is 4 bytes away; the limit
// leaves room for two more words between.
constexpr uint32_t kSecondHeadingReach = 8;  // bytes between an indent code and a keyword
constexpr uint16_t kSjisRightArrow = 0x81A8;  // →
constexpr uint16_t kSjisDownArrow = 0x81AB;   // ↓

// In the order the table is stored; lookups take the first match. The last
// column counts the operand words read before the action runs.
constexpr EscapeEntry kEscapeTable[] = {
    {0x1F00, kNoClosing, Action::None, 0},
    {0x1F0A, kNoClosing, Action::Newline, 0},
    {0x1F02, 0x1F03, Action::Nested, 0},
    {0x1F04, kNoClosing, Action::BeginNarrow, 0},
    {0x1F05, kNoClosing, Action::EndNarrow, 0},
    {0x1F06, 0x1F07, Action::Subscript, 0},
    {0x1F09, kOneOperand, Action::Indent, 1},
    {0x1F0B, 0x1F0C, Action::Nested, 0},
    {0x1F0E, 0x1F0F, Action::Superscript, 0},
    {0x1F10, 0x1F11, Action::KeepTogether, 0},
    {0x1F12, 0x1F13, Action::Emphasis, 0},
    {0x1F14, 0x1F15, Action::SkipOperand, 0},
    {0x1F1A, kOneOperand, Action::Tab, 1},
    {0x1FE0, 0x1FE1, Action::Decoration, 1},
    {0x1FE2, 0x1FE3, Action::Protection, 1},
    {0x1FE4, 0x1FE5, Action::KeepTogether2, 1},
    {0x1FE6, 0x1FE7, Action::KeepTogether3, 1},
    {0x1F41, 0x1F61, Action::Keyword, 1},
    {0x1F42, 0x1F62, Action::Reference, 0},
    {0x1F43, 0x1F63, Action::Candidate, 0},
    {0x1F44, 0x1F64, Action::MonoPicture, 5},
    {0x1F45, 0x1F65, Action::None, 0},
    {0x1F47, 0x1F67, Action::TrailerText, 0},
    {0x1F48, 0x1F68, Action::CdAudio, 5},
    {0x1F49, 0x1F69, Action::None, 0},
    {0x1F4A, 0x1F6A, Action::Sound, 1},  // the type digit; the rest depends on it
    {0x1F4B, 0x1F6B, Action::None, 0},
    {0x1F4C, 0x1F6C, Action::None, 0},
    {0x1F4D, 0x1F6D, Action::ColourPicture, 9},  // six values and a position
    {0x1F4E, 0x1F6E, Action::None, 0},
    {0x1F4F, 0x1F6F, Action::None, 0},
    {0x1F35, 0x1F55, Action::None, 0},
    {0x1F36, 0x1F56, Action::None, 0},
    {0x1F37, 0x1F57, Action::None, 0},
    {0x1F38, 0x1F58, Action::None, 0},
    {0x1F45, 0x1F65, Action::None, 0},
    {0x1F31, 0x1F51, Action::None, 0},
    {0x1F32, 0x1F52, Action::None, 0},
    {0x1F33, 0x1F53, Action::None, 0},
    {0x1F34, 0x1F54, Action::None, 0},
};
static_assert(std::size(kEscapeTable) == 40);

// Checked while compiling: RunAction reads operands into an array of kMaxLeadingOperands words
// without a bounds test, so a table row with a larger count must fail the build instead of writing
// past that array.
constexpr bool OperandsFit() {
    for (const EscapeEntry& e : kEscapeTable) {
        if (e.operands > kMaxLeadingOperands) return false;
    }
    return true;
}
static_assert(OperandsFit());

// Direct index by the low byte of a 0x1Fxx code: opening entries and a flag
// for closing codes.
struct CodeIndex {
    // Row number in kEscapeTable, or -1 for a low byte that opens nothing. int8_t holds rows up to
    // 127, so a much longer table would need a wider type.
    int8_t opening[256];
    bool closing[256];
    constexpr CodeIndex() : opening(), closing() {
        for (auto& o : opening) o = -1;
        // Filled from the last row to the first, so that for a code listed twice the earlier row
        // is written last and wins. 0x1F45 has two rows, and its index ends at the upper one.
        for (int i = int(std::size(kEscapeTable)) - 1; i >= 0; --i) {
            opening[kEscapeTable[i].opening & 0xFF] = int8_t(i);
        }
        for (const auto& e : kEscapeTable) {
            // kOneOperand in the closing column is a marker and not a code, so only values above
            // it set a flag. The row 0x1F02/0x1F03, for instance, sets closing[0x03].
            if (e.closing > kOneOperand) closing[e.closing & 0xFF] = true;
        }
    }
};
constexpr CodeIndex kCodeIndex;

// Shared by every TextReader and kept from one text to the next: the bits a group gets depend on
// how many groups were decoded before it, until ResetKeepTogetherToggles puts the start values
// back.
KeepTogetherToggles g_toggles;

// Returns the value before the change. 1 becomes 3 and anything else becomes 1, so once a toggle
// has flipped it alternates 1, 3, 1, and two groups in succession carry different bits even with
// no item between them.
uint32_t FlipToggle(uint32_t& toggle) {
    uint32_t value = toggle;
    toggle = (toggle == 1) ? 3 : 1;
    return value;
}

}  // namespace

// Returns a pointer into the static table, or null for words outside 0x1Fxx and for codes without
// a row of their own, closing codes such as 0x1F61 among them. The high byte must be tested first,
// as the index knows only the low one.
const EscapeEntry* FindEntry(uint16_t w) {
    if ((w >> 8) != 0x1F) return nullptr;
    int i = kCodeIndex.opening[w & 0xFF];
    return i < 0 ? nullptr : &kEscapeTable[i];
}

// True only for codes in the closing column. 0x1F05 ends a narrow passage but has its own row, so
// it counts as an opening code here and runs EndNarrow.
bool IsClosingCode(uint16_t w) { return (w >> 8) == 0x1F && kCodeIndex.closing[w & 0xFF]; }

// ---- Dispatch ------------------------------------------------------------------

bool TextReader::RunAction(const EscapeEntry& entry) {
    // Taken before the operands are read, because each ReadWord moves the last-word position on.
    // Indent and KeywordMark need the position of the code itself.
    const uint32_t codePosition = LastWordPosition();
    uint16_t op[kMaxLeadingOperands];
    for (int i = 0; i < entry.operands; ++i) {
        // A stream that ends among the operands drops the action; StreamEndOk alone decides
        // whether that counts as a failure.
        if (!ReadWord(op[i])) return StreamEndOk();
    }
    switch (entry.action) {
        case Action::None:
            return SkipByClosing(entry.closing);
        case Action::Newline:
            AppendNewline();
            return true;
        case Action::Nested:
            return Nested(entry.closing, nullptr) != BlockEnd::kFailed;
        case Action::BeginNarrow:
            // Refused pushes are counted so that their end codes do not remove an outer narrow
            // entry. With one push accepted and a second refused, the first end code lowers the
            // counter and the next one removes the accepted entry.
            if (!Push(Format(kSizeNarrow))) ++refusedNarrow_;
            return true;
        case Action::EndNarrow:
            // the end of a narrow passage whose push was refused takes nothing off
            if (refusedNarrow_ > 0) --refusedNarrow_;
            else RemoveTopmost(Format(kSizeNarrow));
            return true;
        case Action::Subscript: {
            ItemAttributes a = Format(kSizeSubscript);
            return Nested(entry.closing, &a) != BlockEnd::kFailed;
        }
        case Action::Superscript: {
            ItemAttributes a = Format(kSizeSuperscript);
            return Nested(entry.closing, &a) != BlockEnd::kFailed;
        }
        case Action::Emphasis: {
            ItemAttributes a = Format(kFormatEmphasis);
            return Nested(entry.closing, &a) != BlockEnd::kFailed;
        }
        case Action::Indent:
            return Indent(codePosition, op[0]);
        case Action::Tab: {
            int n = BcdValue(op[0]);
            // The operand sits in bits 8 to 15 beside the marker, reduced to one byte: 12 is
            // stored as 0xC00, and 300 would wrap to 44.
            AppendRaw(kItemTab, Layout(kLayoutTabMarker + uint32_t(n % 256) * 256), false);
            return true;
        }
        case Action::SkipOperand:
            return SkipOperandBlock();
        case Action::Decoration: {
            // Only the last decimal digit selects the style. Digits other than 1 and 3 give no
            // format, and the block is then decoded with a null attribute pointer, so its text
            // keeps the surrounding format.
            int digit = BcdValue(op[0]) % 10;
            ItemAttributes a = Format(digit == 1 ? kFormatItalic : digit == 3 ? kFormatDecorated : 0);
            return Nested(entry.closing, a.charFormat ? &a : nullptr) != BlockEnd::kFailed;
        }
        case Action::Protection: {
            // Tests the value 4 in the decoded number, so 4 to 7 protect the block and 0 to 3 do
            // not; 12 to 15 protect it again.
            ItemAttributes a = Layout((BcdValue(op[0]) & 4) ? kLayoutProtected : 0);
            return Nested(entry.closing, a.layoutFlags ? &a : nullptr) != BlockEnd::kFailed;
        }
        case Action::KeepTogether:
            return KeepTogether(entry.closing);
        case Action::KeepTogether2: {
            // The toggle is read before the block and flipped only after it, also when decoding
            // failed, so the next group of this kind differs from this one.
            ItemAttributes a = Layout(g_toggles.groupE4);
            bool ok = Nested(entry.closing, &a) != BlockEnd::kFailed;
            FlipToggle(g_toggles.groupE4);
            return ok;
        }
        case Action::KeepTogether3:
            return KeepTogether3();
        case Action::Keyword:
            return KeywordMark(codePosition, op[0]);
        case Action::Reference:
            return ReferenceMark(entry.closing, false);
        case Action::Candidate:
            return ReferenceMark(entry.closing, true);
        case Action::MonoPicture:
            return MonoPictureMark(op);
        case Action::TrailerText:
            return TrailerText();
        case Action::CdAudio:
            return CdAudioMark(op);
        case Action::Sound:
            return SoundMark(op[0]);
        case Action::ColourPicture:
            return ColourPictureMark(op);
    }
    return true;
}

// ---- Layout codes ------------------------------------------------------------------

bool TextReader::Indent(uint32_t codePosition, uint16_t operand) {
    int n = BcdValue(operand);
    // The same scheme as the tab marker, one byte higher: the amount goes into bits 16 to 23, so
    // 12 is stored as 0xC0000.
    AppendRaw(kItemTab, Layout(kLayoutIndentMarker + uint32_t(n % 256) * 65536), false);
    // KeywordMark compares this position with that of a second heading, to decide whether the next
    // text starts at the indent.
    lastIndentPosition_ = codePosition;
    hasIndent_ = true;
    return true;
}

bool TextReader::KeepTogether(uint16_t closing) {
    ItemAttributes a = Layout(g_toggles.group1F10);
    BlockEnd end = Nested(closing, &a);
    // the last word inside: the one before the code that closed the group
    uint16_t inner = end == BlockEnd::kClosed ? wordBeforeLast_ : lastWord_;
    // A group whose last word is a newline gets another one here, after Nested has returned.
    if (end != BlockEnd::kFailed && inner == kNewline) AppendNewline();
    FlipToggle(g_toggles.group1F10);
    return end != BlockEnd::kFailed;
}

// A group decoded like a block, whose segments after a tab lose the group
// bits at the newline that ends them; the stream's end ends it too.
bool TextReader::KeepTogether3() {
    // This loop does its own depth accounting. At the limit the text is ended as stopped and true
    // is returned, since reaching the limit is no read failure; the toggle stays as it was.
    if (depth_ >= kMaxNestingDepth) {
        EndWith(TextEnd::kStopped);
        return true;
    }
    ItemAttributes push = Layout(g_toggles.groupE6);
    // Push can refuse. The result is kept so that the RemoveTopmost below does not take off an
    // equal entry pushed by someone else.
    bool pushed = Push(push);
    ++depth_;
    int32_t segmentStart = -1;
    bool ok = true;
    uint16_t w;
    for (;;) {
        if (!fullMode_ && HeadingDone()) break;
        // Running out of words ends the group like its closing code does: ok stays true, and the
        // cleanup after the loop still runs.
        if (!ReadWord(w)) break;
        if (w == kKeepTogether3End || w == kNestedTextEnd) break;
        // The tab has not been interpreted yet and will itself become item itemCount, so the
        // segment begins one further. With 5 items present the tab is item 5 and the segment
        // starts at 6.
        if (w == kTab) segmentStart = text_->itemCount + 1;
        if (w == kNewline && segmentStart >= 0) {
            // Runs before the newline is interpreted, so the newline's own item is not touched.
            // With the segment starting at 6 and 9 items present, items 6 to 8 lose their group
            // bits.
            for (int32_t i = segmentStart; i < text_->itemCount; ++i) {
                text_->items[size_t(i)].attributes.layoutFlags &= ~kLayoutGroupMask;
            }
        }
        bool acted = false;
        if (!Interpret(w, acted)) {
            ok = false;
            break;
        }
        if (acted && Stopping()) break;
    }
    --depth_;
    if (pushed) RemoveTopmost(push);
    FlipToggle(g_toggles.groupE6);
    return ok;
}

// Drops words up to and including the end code, but five at most. Without an end code among them,
// decoding resumes at the sixth word, so a missing end code cannot swallow the rest of the text.
bool TextReader::SkipOperandBlock() {
    uint16_t w;
    for (int i = 0; i < 5; ++i) {
        if (!ReadWord(w)) return StreamEndOk();
        if (w == kSkipOperandEnd) return true;
    }
    return true;
}

bool TextReader::TrailerText() {
    BlockEnd end = Nested(kTrailerTextEnd, nullptr);
    if (end == BlockEnd::kFailed) return false;
    if (end != BlockEnd::kClosed) return true;  // stopped inside: the trailer is still to come
    uint16_t w;
    if (!ReadWord(w)) return StreamEndOk();
    // One word after the trailer is taken whatever it is, then up to three more while their high
    // byte is 0x1E. PeekWord looks first, so a word that does not match stays for the normal
    // decoding.
    for (int consumed = 1; consumed < 4; ++consumed) {
        if (!PeekWord(w) || (w >> 8) != 0x1E) break;
        ReadWord(w);
    }
    return true;
}

// ---- Keywords and references ---------------------------------------------------------

bool TextReader::KeywordMark(uint32_t codePosition, uint16_t operand) {
    // The low digit of the operand's high byte marks a heading: 0x0100 is one, 0x0201 is not.
    bool heading = ((operand >> 8) & 15) == 1;
    // The first heading belongs to this text, a second one starts the next. Items are cut back to
    // the count in countAfterNewline_, when there is one, and explicitNext_ tells where the next
    // text begins.
    if (heading && headingKeywords_ > 0) {
        if (countAfterNewline_ >= 0) CutItems(countAfterNewline_);
        EndWith(TextEnd::kHeadingCut);
        explicitNext_ = codePosition;
        if (hasIndent_ && lastIndentPosition_ < codePosition &&
            codePosition - lastIndentPosition_ <= kSecondHeadingReach) {
            // Keeps the next text's indent with it: an indent at 100 and a keyword at 104 make the
            // next text start at 100. With the keyword at 120 it starts at 120.
            explicitNext_ = lastIndentPosition_;
        }
        return true;
    }
    if (heading) ++headingKeywords_;
    return Nested(kKeywordEnd, nullptr) != BlockEnd::kFailed;
}

// The decoded mark is usable: its text ended at its closing code (or at
// 0x1F03), not by a stop, a second heading or the nesting limit, so its
// operand follows.
bool TextReader::MarkIntact(BlockEnd end, int32_t remembered) const {
    // The count can fall below the remembered one when items were cut inside the mark; the range
    // from remembered on would then no longer be the mark's own items.
    return end == BlockEnd::kClosed && end_ != TextEnd::kHeadingCut && text_->itemCount >= remembered;
}

LinkRecord* TextReader::NewLink(int32_t kind, int32_t mediaKind) {
    // The text owns its links. Each record is allocated on its own, so the raw pointers held by
    // items stay valid while the vector grows.
    text_->links.push_back(std::make_unique<LinkRecord>());
    LinkRecord* link = text_->links.back().get();
    link->linkKind = kind;
    link->mediaKind = mediaKind;
    return link;
}

void TextReader::LinkItems(LinkRecord* link, int32_t from, bool onlyUnlinked) {
    for (int32_t i = std::max(from, 0); i < text_->itemCount; ++i) {
        DisplayItem& item = text_->items[size_t(i)];
        // With onlyUnlinked set, items already linked by a mark nested inside keep that link;
        // otherwise the outer mark takes them over.
        if (!onlyUnlinked || item.link == nullptr) item.link = link;
    }
}

bool TextReader::ReferenceMark(uint16_t closing, bool candidate) {
    int32_t remembered = text_->itemCount;
    BlockEnd end = Nested(closing, nullptr);
    if (end == BlockEnd::kFailed) return false;
    if (!MarkIntact(end, remembered)) return true;
    uint32_t block;
    uint16_t offset;
    if (!ReadPosition(block, offset)) return StreamEndOk();
    // The position is read in both modes, as its words must be consumed before decoding goes on.
    // Only the link is left out outside full mode.
    if (!fullMode_) return true;
    LinkRecord* link = NewLink(kLinkReference, 0);
    SearchHit& hit = link->reference.hit;
    hit.textPosition = StoredTextPosition(block, offset);
    hit.headingPosition = 0;
    hit.subbook = source_ ? source_->subbook : nullptr;
    hit.count = 1;
    hit.flags = kHitLast;
    // Two code bytes per item, so the label as a string ends after the
    // first single-byte item (a newline or a marker).
    std::string& label = link->labelText;
    for (int32_t i = remembered; i < text_->itemCount; ++i) {
        const DisplayItem& item = text_->items[size_t(i)];
        if (item.code[0] == 0) continue;
        label.push_back(char(item.code[0]));
        label.push_back(char(item.code[1]));
    }
    const char* text = label.c_str();
    // Reading text[1] is within bounds whenever text[0] is not zero, because the string's
    // terminator follows at the latest.
    uint16_t first = text[0] ? uint16_t((uint8_t(text[0]) << 8) | uint8_t(text[1])) : 0;
    bool arrow = first == kSjisRightArrow || first == kSjisDownArrow;
    // A mark with no items, or with an arrow alone, has no label. The bytes 81 A8 give null, while
    // 81 A8 82 A0 give a label starting at 82 A0.
    if (text_->itemCount == remembered || (arrow && text[2] == 0)) {
        link->reference.label = nullptr;
    } else {
        // The label points into labelText of the same record, so that string must not be changed
        // after this.
        link->reference.label = arrow ? text + 2 : text;
    }
    LinkItems(link, remembered, candidate);
    return true;
}

// ---- Pictures and sounds ---------------------------------------------------------------

bool TextReader::MonoPictureMark(const uint16_t* operands) {
    int p[5];
    for (int i = 0; i < 5; ++i) p[i] = BcdValue(operands[i]);
    int32_t remembered = text_->itemCount;
    BlockEnd end = Nested(kMonoPictureEnd, nullptr);
    if (end == BlockEnd::kFailed) return false;
    if (!MarkIntact(end, remembered)) return true;
    // Gives the link an item to attach to when the caption is empty. This happens before the mode
    // test, so the item count does not depend on the mode.
    if (text_->itemCount == remembered) AppendRaw(kItemPicturePlaceholder, Combined(), false);
    uint32_t block;
    uint16_t offset;
    if (!ReadPosition(block, offset)) return StreamEndOk();
    if (!fullMode_) return true;
    LinkRecord* link = NewLink(kLinkPicture, kPictureMonochrome);
    MonoPictureLink& m = link->monoPicture;
    m.pictureNumber = uint16_t(p[0]);
    // Each size is split over two operands, thousands first: p[3] = 1 and p[4] = 280 give a width
    // of 1280.
    m.width = uint16_t(p[3] * 1000 + p[4]);
    m.height = uint16_t(p[1] * 1000 + p[2]);
    m.block = block;
    m.offset = offset;
    m.hit = source_;
    LinkItems(link, remembered, false);
    return true;
}

bool TextReader::ColourPictureMark(const uint16_t* operands) {
    int q[6];
    for (int i = 0; i < 6; ++i) q[i] = BcdValue(operands[i]);
    // Here the position comes before the caption, among the nine leading operands, so nothing is
    // read after the closing code as it is for the monochrome mark.
    uint32_t block = OperandBlock(operands[6], operands[7]);
    uint16_t offset = uint16_t(BcdValue(operands[8]));
    int32_t remembered = text_->itemCount;
    BlockEnd end = AppendRawWordsThrough(kColourPictureEnd);
    if (end == BlockEnd::kFailed) return false;
    if (!fullMode_ || end != BlockEnd::kClosed) return true;
    LinkRecord* link = NewLink(kLinkPicture, kPictureColour);
    ColourPictureLink& c = link->colourPicture;
    // Two separate decimal digits of one operand: 321 gives digitA 3 and digitB 1.
    c.digitA = uint16_t((q[0] / 100) % 10);
    c.digitB = uint16_t(q[0] % 10);
    c.pictureNumber = uint16_t(q[1]);
    c.valueC = uint16_t(q[2]);
    c.valueD = uint16_t(q[3]);
    c.block = block;
    c.offset = offset;
    c.hit = source_;
    LinkItems(link, remembered, false);
    return true;
}

void TextReader::FillCdAudio(CdAudioLink& cd, const int c[5]) const {
    const char* root = (source_ && source_->subbook) ? source_->subbook->rootPath : "";
    char letter = root[0];
    // A missing source or subbook leaves an empty root, whose first character fails the letter
    // test, so root[1] is not read. Without a drive letter cd.drive is left as it was.
    bool isDrive = ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) && root[1] == ':';
    if (isDrive) {
        cd.drive[0] = letter;
        cd.drive[1] = ':';
    }
    // The operands pack two decimal digits per field: c[1] = 1234 is minute 12, second 34. Track
    // and frames use only the upper pair, so c[0] = 300 is track 3.
    cd.track = uint16_t(c[0] / 100);
    cd.startMinute = uint8_t(c[1] / 100);
    cd.startSecond = uint8_t(c[1] % 100);
    cd.startFrame = uint8_t(c[2] / 100);
    cd.lengthMinute = uint8_t(c[3] / 100);
    cd.lengthSecond = uint8_t(c[3] % 100);
    cd.lengthFrame = uint8_t(c[4] / 100);
}

bool TextReader::CdAudioMark(const uint16_t* operands) {
    int c[5];
    for (int i = 0; i < 5; ++i) c[i] = BcdValue(operands[i]);
    int32_t remembered = text_->itemCount;
    BlockEnd end = AppendRawWordsThrough(kCdAudioEnd);
    if (end == BlockEnd::kFailed) return false;
    if (text_->itemCount == remembered) AppendRaw(kItemSoundPlaceholder, Combined(), false);
    if (!fullMode_ || end != BlockEnd::kClosed) return true;
    LinkRecord* link = NewLink(kLinkSound, kSoundCdAudio);
    FillCdAudio(link->cdAudio, c);
    LinkItems(link, remembered, false);
    return true;
}

bool TextReader::SoundMark(uint16_t typeOperand) {
    // The last digit picks the operand layout: 0 is followed by CD audio values, anything else by
    // a format word with a start and an end position.
    const int type = BcdValue(typeOperand) % 10;
    SoundLink sound;
    int c[5] = {};
    if (type != 0) {
        uint16_t f;
        if (!ReadWord(f)) return StreamEndOk();
        int t = (f / 1000) % 10, h = (f / 100) % 10, e = (f / 10) % 10, u = f % 10;
        // An odd t adds 2 and an odd h adds 1, so t = 1 with h = 0 gives 2 and both odd give 3.
        sound.soundFormat = uint32_t((t % 2) * 2 + (h % 2));
        sound.bitsPerSample = e != 0 ? 8 : 16;
        sound.samplesPerSecond = u == 0 ? 44100 : (u == 1 ? 22050 : 11025);
        if (!ReadPosition(sound.startBlock, sound.startOffset) ||
            !ReadPosition(sound.endBlock, sound.endOffset)) {
            return StreamEndOk();
        }
    } else {
        uint16_t words[6];  // five values as for 0x1F48 and one word not used
        for (uint16_t& w : words) {
            if (!ReadWord(w)) return StreamEndOk();
        }
        for (int i = 0; i < 5; ++i) c[i] = BcdValue(words[i]);
    }
    int32_t remembered = text_->itemCount;
    uint16_t first;
    if (ReadWord(first)) {
        // The first word goes in as an item without being looked up as a code; only the words
        // after it pass through DecodeBlock.
        AppendItem(first);
        if (depth_ < kMaxNestingDepth) {
            ++depth_;
            BlockEnd end = DecodeBlock(kSoundEnd, true);
            --depth_;
            if (end == BlockEnd::kFailed) return false;
        } else {
            EndWith(TextEnd::kStopped);
        }
    }
    // All operands came before the caption, so the link is made even if the caption stopped early.
    // If no item was added, LinkItems has nothing to do.
    if (!fullMode_) return true;
    LinkRecord* link;
    if (type != 0) {
        link = NewLink(kLinkSound, kSoundInBook);
        sound.hit = source_;
        link->sound = sound;
    } else {
        link = NewLink(kLinkSound, kSoundCdAudio);
        FillCdAudio(link->cdAudio, c);
    }
    LinkItems(link, remembered, false);
    return true;
}

}  // namespace textreader

// The reference stays valid across a reset, since ResetKeepTogetherToggles assigns to the same
// object.
KeepTogetherToggles& CurrentKeepTogetherToggles() { return textreader::g_toggles; }
// Restores the initial values, so that the group bits of texts decoded afterwards do not depend on
// the groups read before.
void ResetKeepTogetherToggles() { textreader::g_toggles = KeepTogetherToggles{}; }
