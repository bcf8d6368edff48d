// The text reader: decodes entry bodies and headings from a subbook's text
// file into display items, interpreting the escape codes.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/release_check.h"
#include "text/escape_codes.h"
#include "text/text.h"

using namespace textcodes;

namespace {

constexpr size_t kBufferBytes = 2048;
constexpr int kFullBufferLimit = 64;
constexpr int kListBufferLimit = 2;
// Decoding that runs this many buffers past the limit without meeting a code
// that ends it stops there with what it has (a cut text).
constexpr int kBuffersPastLimit = 64;
constexpr size_t kFullInitialItems = 1024;
constexpr size_t kFullItemStep = 512;
// Headings average under ten items: a first block this small comes from the
// allocator's fast path (1.5 KB for 32 did not).
constexpr size_t kListInitialItems = 16;
constexpr size_t kListItemStep = 16;
constexpr int kHeadingItemLimit = 24;
constexpr size_t kAttributeStackSize = 64;
constexpr uint32_t kSecondHeadingReach = 8;  // bytes between an indent code and a keyword
constexpr uint16_t kSjisRightArrow = 0x81A8;  // →
constexpr uint16_t kSjisDownArrow = 0x81AB;   // ↓

enum class Action : uint8_t {
    None,
    Newline,
    Nested,
    BeginNarrow,
    EndNarrow,
    Subscript,
    Indent,
    Superscript,
    KeepTogether,
    Emphasis,
    SkipOperand,
    Tab,
    Decoration,
    Protection,
    KeepTogether2,
    KeepTogether3,
    Keyword,
    Reference,
    Candidate,
    MonoPicture,
    TrailerText,
    CdAudio,
    Sound,
    ColourPicture,
};

struct EscapeEntry {
    uint16_t opening;
    uint16_t closing;
    Action action;
};

// In the order the table is stored; lookups take the first match.
constexpr EscapeEntry kEscapeTable[] = {
    {0x1F00, kNoClosing, Action::None},
    {0x1F0A, kNoClosing, Action::Newline},
    {0x1F02, 0x1F03, Action::Nested},
    {0x1F04, kNoClosing, Action::BeginNarrow},
    {0x1F05, kNoClosing, Action::EndNarrow},
    {0x1F06, 0x1F07, Action::Subscript},
    {0x1F09, kOneOperand, Action::Indent},
    {0x1F0B, 0x1F0C, Action::Nested},
    {0x1F0E, 0x1F0F, Action::Superscript},
    {0x1F10, 0x1F11, Action::KeepTogether},
    {0x1F12, 0x1F13, Action::Emphasis},
    {0x1F14, 0x1F15, Action::SkipOperand},
    {0x1F1A, kOneOperand, Action::Tab},
    {0x1FE0, 0x1FE1, Action::Decoration},
    {0x1FE2, 0x1FE3, Action::Protection},
    {0x1FE4, 0x1FE5, Action::KeepTogether2},
    {0x1FE6, 0x1FE7, Action::KeepTogether3},
    {0x1F41, 0x1F61, Action::Keyword},
    {0x1F42, 0x1F62, Action::Reference},
    {0x1F43, 0x1F63, Action::Candidate},
    {0x1F44, 0x1F64, Action::MonoPicture},
    {0x1F45, 0x1F65, Action::None},
    {0x1F47, 0x1F67, Action::TrailerText},
    {0x1F48, 0x1F68, Action::CdAudio},
    {0x1F49, 0x1F69, Action::None},
    {0x1F4A, 0x1F6A, Action::Sound},
    {0x1F4B, 0x1F6B, Action::None},
    {0x1F4C, 0x1F6C, Action::None},
    {0x1F4D, 0x1F6D, Action::ColourPicture},
    {0x1F4E, 0x1F6E, Action::None},
    {0x1F4F, 0x1F6F, Action::None},
    {0x1F35, 0x1F55, Action::None},
    {0x1F36, 0x1F56, Action::None},
    {0x1F37, 0x1F57, Action::None},
    {0x1F38, 0x1F58, Action::None},
    {0x1F45, 0x1F65, Action::None},
    {0x1F31, 0x1F51, Action::None},
    {0x1F32, 0x1F52, Action::None},
    {0x1F33, 0x1F53, Action::None},
    {0x1F34, 0x1F54, Action::None},
};
static_assert(std::size(kEscapeTable) == 40);

// Direct index by the low byte of a 0x1Fxx code: opening entries and a flag
// for closing codes.
struct CodeIndex {
    int8_t opening[256];
    bool closing[256];
    constexpr CodeIndex() : opening(), closing() {
        for (auto& o : opening) o = -1;
        for (int i = int(std::size(kEscapeTable)) - 1; i >= 0; --i) {
            opening[kEscapeTable[i].opening & 0xFF] = int8_t(i);
        }
        for (const auto& e : kEscapeTable) {
            if (e.closing > kOneOperand) closing[e.closing & 0xFF] = true;
        }
    }
};
constexpr CodeIndex kCodeIndex;

const EscapeEntry* FindEntry(uint16_t w) {
    if ((w >> 8) != 0x1F) return nullptr;
    int i = kCodeIndex.opening[w & 0xFF];
    return i < 0 ? nullptr : &kEscapeTable[i];
}
bool IsClosingCode(uint16_t w) { return (w >> 8) == 0x1F && kCodeIndex.closing[w & 0xFF]; }

KeepTogetherToggles g_toggles;

uint32_t FlipToggle(uint32_t& toggle) {
    uint32_t value = toggle;
    toggle = (toggle == 1) ? 3 : 1;
    return value;
}

class TextReader {
public:
    TextReader(BookFile& file, bool fullMode) : file_(file), fullMode_(fullMode) {}

    // Starts a text at a position (resets the state, reads the first buffer).
    void Open(DecodedText* text, SearchHit* source, uint32_t position) {
        text_ = text;
        source_ = source;
        bufferPosition_ = position;
        bufferEnd_ = 0;
        loaded_ = 0;
        pending_ = false;
        cursor_ = 0;
        buffersRead_ = 0;
        bufferLimit_ = fullMode_ ? kFullBufferLimit : kListBufferLimit;
        endOfFile_ = false;
        capped_ = false;
        stop_ = false;
        headingCut_ = false;
        lastIndentPosition_ = 0;
        hasIndent_ = false;
        countAfterNewline_ = -1;
        headingKeywords_ = 0;
        explicitNext_ = 0;
        lastWord_ = 0;
        wordBeforeLast_ = 0;
        depth_ = 0;
        refusedNarrow_ = 0;
        stack_.clear();
        stack_.push_back(ItemAttributes{});
        combinedValid_ = false;
        if (!file_.Seek(position)) {
            endOfFile_ = true;
            return;
        }
        Fill();
    }

    bool stop() const { return stop_; }

    // The next word; false at the end of the stream.
    [[gnu::always_inline]] bool ReadWord(uint16_t& w) {
        if (cursor_ + 2 > loaded_ && !LoadMore()) return false;
        w = uint16_t((buffer_[cursor_] << 8) | buffer_[cursor_ + 1]);
        cursor_ += 2;
        wordBeforeLast_ = lastWord_;
        lastWord_ = w;
        return true;
    }
    // The next word without consuming it.
    bool PeekWord(uint16_t& w) {
        if (cursor_ + 2 > loaded_ && !LoadMore()) return false;
        w = uint16_t((buffer_[cursor_] << 8) | buffer_[cursor_ + 1]);
        return true;
    }
    uint32_t LastWordPosition() const { return bufferPosition_ + uint32_t(cursor_) - 2; }
    uint32_t NextWordPosition() const { return bufferPosition_ + uint32_t(cursor_); }

    // Where the text that follows this one begins.
    uint32_t NextPosition() {
        if (cursor_ + 2 > loaded_) Complete(cursor_ + 2);
        if (cursor_ + 2 <= bufferEnd_ && buffer_[cursor_] == 0 && buffer_[cursor_ + 1] == 0) {
            uint32_t p = NextWordPosition();
            return (p + (kBufferBytes - 1)) / kBufferBytes * kBufferBytes;
        }
        if (explicitNext_ != 0) return explicitNext_;
        return NextWordPosition();
    }

    // Decodes up to the closing code (or 0x1F03). endOk: the end of the
    // stream ends the block without failure.
    bool DecodeBlock(uint16_t closing, bool endOk) {
        uint16_t w;
        for (;;) {
            if (!ReadWord(w)) {
                closedByCode_ = false;
                return endOk || capped_;
            }
            if (w == closing || w == kNestedTextEnd) {
                closedByCode_ = true;
                return true;
            }
            bool acted = false;
            if (!Interpret(w, acted)) return false;
            if (acted && stop_) {
                closedByCode_ = false;
                return true;
            }
        }
    }

    // One word of a block other than its closing code. False fails the block;
    // acted tells that a code with an action ran (the stop flag is looked at
    // only then, so characters go on to the next such code).
    bool Interpret(uint16_t w, bool& acted) {
        if (const EscapeEntry* entry = FindEntry(w)) {
            if (entry->action != Action::None) {
                acted = true;
                return RunAction(*entry);
            }
            return SkipByClosing(entry->closing);
        }
        if (IsCharacterWord(w)) return AppendItem(w);
        return SkipUnknownCode(w);
    }

    // Reads one heading (list mode) after Open.
    bool ReadHeading() {
        uint16_t w;
        if (PeekWord(w) && w == kNestedText) ReadWord(w);
        for (;;) {
            if (!ReadWord(w)) return capped_;
            if (text_->itemCount >= kHeadingItemLimit || stop_ || w == kNewline) return true;
            if (IsCharacterWord(w)) {
                if (!AppendItem(w)) return false;
                continue;
            }
            const EscapeEntry* entry = FindEntry(w);
            if (!entry) {
                if (!SkipUnknownCode(w)) return false;
                continue;
            }
            if (entry->action == Action::None) {
                if (!SkipByClosing(entry->closing)) return false;
                return true;
            }
            switch (entry->opening) {
                case kCdAudio: case kSound: case kColourPicture: case kMonoPicture:
                case kReference: case kCandidate: case kSkipOperand: case kProtection:
                case kKeepTogether: case kEmphasis: case kKeyword: case kNestedText:
                case kBeginNarrow: case kEndNarrow: case kSubscript: case kSuperscript:
                case kDecoration:
                    if (!RunAction(*entry)) return false;
                    break;
                case kTab: case kIndent: {
                    uint16_t operand;
                    if (!ReadWord(operand)) return capped_;
                    break;
                }
                default:
                    return true;
            }
        }
    }

    // Appends the end-of-text item.
    bool AppendEnd() { return AppendItem(kItemEndOfText); }

private:
    // ---- Buffers ----

    // A buffer is the next kBufferBytes of the file (fewer at its end). Its
    // bytes are read from the file in pieces as the cursor reaches them, so
    // that a heading does not copy a whole buffer; the reader sees the
    // buffer as if read at once: bufferEnd_ and endOfFile_ are known once the
    // bytes up to them are in (a short piece ends the buffer).
    static constexpr size_t kPieceBytes = 256;

    void Fill() {
        loaded_ = 0;
        bufferEnd_ = kBufferBytes;
        pending_ = true;
        cursor_ = 0;
        ++buffersRead_;
        LoadPiece();
    }
    // Reads the next piece of the buffer; at a short piece the buffer ends.
    void LoadPiece() {
        const size_t want = std::min(kPieceBytes, kBufferBytes - loaded_);
        const size_t n = file_.Read(buffer_ + loaded_, want);
        loaded_ += n;
        if (n < want) {
            pending_ = false;
            bufferEnd_ = loaded_ & ~size_t(1);  // a final odd byte is ignored
            endOfFile_ = true;
            loaded_ = bufferEnd_;
        } else if (loaded_ == kBufferBytes) {
            pending_ = false;
        }
    }
    // Reads pieces until `end` bytes are in or the buffer is complete.
    void Complete(size_t end) {
        while (pending_ && loaded_ < end) LoadPiece();
    }
    // Makes the word at the cursor readable: the rest of the buffer or the next one.
    bool LoadMore() {
        Complete(cursor_ + 2);
        if (cursor_ + 2 <= loaded_) return true;
        return Refill();
    }
    bool Refill() {
        if (endOfFile_ || capped_) return false;
        if (buffersRead_ >= bufferLimit_) stop_ = true;
        if (buffersRead_ >= bufferLimit_ + kBuffersPastLimit) {
            capped_ = true;
            return false;
        }
        bufferPosition_ += uint32_t(kBufferBytes);
        Fill();
        return loaded_ != 0;
    }

    // ---- Items ----

    const ItemAttributes& Combined() {
        if (combinedValid_) return combined_;
        ItemAttributes c{0, 0, 0, 0};
        for (const ItemAttributes& e : stack_) {
            if (e.textColour) c.textColour = e.textColour;
            if (e.backColour) c.backColour = e.backColour;
            uint32_t byte0 = c.layoutFlags & 0xFF;
            if (e.layoutFlags & 0x03) byte0 = (byte0 & ~0x03u) | (e.layoutFlags & 0x03);
            if (e.layoutFlags & 0x10) byte0 = (byte0 & ~0x10u) | 0x10;
            uint32_t byte1 = (e.layoutFlags & 0xFF00) ? (e.layoutFlags & 0xFF00) : (c.layoutFlags & 0xFF00);
            uint32_t byte2 = (e.layoutFlags & 0xFF0000) ? (e.layoutFlags & 0xFF0000) : (c.layoutFlags & 0xFF0000);
            c.layoutFlags = byte0 | byte1 | byte2;
            if (e.charFormat & kFormatSizeMask) c.charFormat = (c.charFormat & ~kFormatSizeMask) | (e.charFormat & kFormatSizeMask);
            c.charFormat |= e.charFormat & (kFormatItalic | kFormatDecorated | kFormatEmphasis);
        }
        combined_ = c;
        combinedValid_ = true;
        return combined_;
    }

    bool Push(const ItemAttributes& a) {
        if (stack_.size() >= kAttributeStackSize) return false;
        stack_.push_back(a);
        combinedValid_ = false;
        return true;
    }
    // Removes the topmost entry equal to a (never the base entry).
    void RemoveTopmost(const ItemAttributes& a) {
        for (size_t i = stack_.size(); i-- > 1;) {
            if (stack_[i] == a) {
                stack_.erase(stack_.begin() + std::ptrdiff_t(i));
                combinedValid_ = false;
                return;
            }
        }
    }

    bool AppendRaw(uint16_t code, const ItemAttributes& attributes, bool convert) {
        std::vector<DisplayItem>& items = text_->items;
        if (items.size() == items.capacity()) {
            size_t step = fullMode_ ? kFullItemStep : kListItemStep;
            size_t first = fullMode_ ? kFullInitialItems : kListInitialItems;
            items.reserve(items.empty() ? first : items.capacity() + step);
        }
        // Built in place: the room was made above, so nothing moves.
        DisplayItem& item = items.emplace_back();
        item.attributes = attributes;
        if (convert) {
            if (code >= 0xA121 && code <= 0xFE7E) {
                item.attributes.charFormat |= kFormatGaiji;
            } else if (uint16_t sjis = JisToSjis(code)) {
                code = sjis;
            }
        }
        if (code > 0xFF) {
            item.code[0] = uint8_t(code >> 8);
            item.code[1] = uint8_t(code);
        } else {
            item.code[0] = uint8_t(code);
        }
        text_->itemCount = int32_t(items.size());
        return true;
    }
    bool AppendItem(uint16_t code) { return AppendRaw(code, Combined(), true); }

    void CutItems(int32_t count) {
        if (count < 0 || count >= text_->itemCount) return;
        text_->items.resize(size_t(count));
        text_->itemCount = count;
    }

    // ---- Skipping ----

    bool SkipWords(int n) {
        uint16_t w;
        for (int i = 0; i < n; ++i) {
            if (!ReadWord(w)) return false;
        }
        return true;
    }
    bool SkipThrough(uint16_t code) {
        uint16_t w;
        for (;;) {
            if (!ReadWord(w)) return false;
            if (w == code) return true;
        }
    }
    bool SkipByClosing(uint16_t closing) {
        if (closing == kNoClosing) return true;
        if (closing == kOneOperand) return SkipWords(1) || capped_;
        return SkipThrough(closing) || capped_;
    }
    bool SkipUnknownCode(uint16_t w) {
        bool ok = true;
        uint8_t lo = uint8_t(w);
        if ((w >> 8) != 0x1F || lo == 0) return true;
        if (w == 0x1F0A || w == 0x1F08 || w == 0x1F0D || (w >= 0x1F16 && w <= 0x1F19)) return true;
        if (w == kIndent || w == kTab) ok = SkipWords(1);
        else if (w == kReferenceEnd || w == kCandidateEnd || w == kMonoPictureEnd) ok = SkipWords(3);
        else if (IsClosingCode(w)) ok = SkipWords(1);
        else if ((w >= 0x1F02 && w <= 0x1F15) || (w >= 0x1FE0 && w <= 0x1FEF)) ok = SkipThrough(uint16_t(w + 1));
        else ok = SkipThrough(uint16_t(w + 0x20));
        return ok || capped_;
    }

    // ---- Actions ----

    // Remembers state, decodes up to the closing code with an attribute entry
    // pushed, and takes the push back.
    bool Nested(uint16_t closing, const ItemAttributes* push) {
        if (depth_ >= kMaxNestingDepth) {
            stop_ = true;  // too deep: end the text here
            closedByCode_ = false;
            return true;
        }
        bool pushed = push && Push(*push);
        ++depth_;
        bool ok = DecodeBlock(closing, false);
        --depth_;
        if (pushed) RemoveTopmost(*push);
        return ok;
    }
    static ItemAttributes Format(uint32_t charFormat) { return ItemAttributes{0, 0, 0, charFormat}; }
    static ItemAttributes Layout(uint32_t layoutFlags) { return ItemAttributes{0, 0, layoutFlags, 0}; }

    bool ReadBcd(int& value) {
        uint16_t w;
        if (!ReadWord(w)) return false;
        value = BcdValue(w);
        return true;
    }
    bool ReadPosition(uint32_t& block, uint16_t& offset) {
        uint16_t w1, w2, w3;
        if (!ReadWord(w1) || !ReadWord(w2) || !ReadWord(w3)) return false;
        block = OperandBlock(w1, w2);
        offset = uint16_t(BcdValue(w3));
        return true;
    }

    void AppendNewline() {
        AppendRaw(kItemNewline, ItemAttributes{0, 0, 0, 0}, false);
        countAfterNewline_ = text_->itemCount;
    }

    LinkRecord* NewLink(int32_t kind, int32_t mediaKind) {
        text_->links.push_back(std::make_unique<LinkRecord>());
        LinkRecord* link = text_->links.back().get();
        link->linkKind = kind;
        link->mediaKind = mediaKind;
        return link;
    }
    void LinkItems(LinkRecord* link, int32_t from, bool onlyUnlinked) {
        for (int32_t i = std::max(from, 0); i < text_->itemCount; ++i) {
            DisplayItem& item = text_->items[size_t(i)];
            if (!onlyUnlinked || item.link == nullptr) item.link = link;
        }
    }
    // The decoded mark is usable: its text ended at its closing code (or at
    // 0x1F03), not by the stop flag, a second heading or the nesting limit,
    // so its operand follows.
    bool MarkIntact(int32_t remembered) const {
        return !headingCut_ && text_->itemCount >= remembered && closedByCode_;
    }

    bool ReferenceMark(uint16_t closing, bool candidate) {
        int32_t remembered = text_->itemCount;
        if (!Nested(closing, nullptr)) return false;
        if (!MarkIntact(remembered)) return true;
        uint32_t block;
        uint16_t offset;
        if (!ReadPosition(block, offset)) return capped_;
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
        uint16_t first = text[0] ? uint16_t((uint8_t(text[0]) << 8) | uint8_t(text[1])) : 0;
        bool arrow = first == kSjisRightArrow || first == kSjisDownArrow;
        if (text_->itemCount == remembered || (arrow && text[2] == 0)) {
            link->reference.label = nullptr;
        } else {
            link->reference.label = arrow ? text + 2 : text;
        }
        LinkItems(link, remembered, candidate);
        return true;
    }

    bool KeywordMark() {
        uint32_t codePosition = LastWordPosition();
        uint16_t w;
        if (!ReadWord(w)) return capped_;
        bool heading = ((w >> 8) & 15) == 1;
        if (heading && headingKeywords_ > 0) {
            if (countAfterNewline_ >= 0) CutItems(countAfterNewline_);
            stop_ = true;
            headingCut_ = true;
            explicitNext_ = codePosition;
            if (hasIndent_ && lastIndentPosition_ < codePosition &&
                codePosition - lastIndentPosition_ <= kSecondHeadingReach) {
                explicitNext_ = lastIndentPosition_;
            }
            return true;
        }
        if (heading) ++headingKeywords_;
        return Nested(kKeywordEnd, nullptr);
    }

    bool MonoPictureMark() {
        int p[5];
        for (int& v : p) {
            if (!ReadBcd(v)) return capped_;
        }
        int32_t remembered = text_->itemCount;
        if (!Nested(kMonoPictureEnd, nullptr)) return false;
        if (!MarkIntact(remembered)) return true;
        if (text_->itemCount == remembered) AppendRaw(kItemPicturePlaceholder, Combined(), false);
        uint32_t block;
        uint16_t offset;
        if (!ReadPosition(block, offset)) return capped_;
        if (!fullMode_) return true;
        LinkRecord* link = NewLink(kLinkPicture, kPictureMonochrome);
        MonoPictureLink& m = link->monoPicture;
        m.pictureNumber = uint16_t(p[0]);
        m.width = uint16_t(p[3] * 1000 + p[4]);
        m.height = uint16_t(p[1] * 1000 + p[2]);
        m.block = block;
        m.offset = offset;
        m.hit = source_;
        LinkItems(link, remembered, false);
        return true;
    }

    // Appends every word up to the closing code as it stands.
    bool AppendRawWordsThrough(uint16_t closing) {
        uint16_t w;
        for (;;) {
            if (!ReadWord(w)) return capped_;
            if (w == closing) return true;
            AppendItem(w);
        }
    }

    bool ColourPictureMark() {
        int q[6];
        for (int& v : q) {
            if (!ReadBcd(v)) return capped_;
        }
        uint32_t block;
        uint16_t offset;
        if (!ReadPosition(block, offset)) return capped_;
        int32_t remembered = text_->itemCount;
        if (!AppendRawWordsThrough(kColourPictureEnd)) return false;
        if (!fullMode_ || capped_) return true;
        LinkRecord* link = NewLink(kLinkPicture, kPictureColour);
        ColourPictureLink& c = link->colourPicture;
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

    void FillCdAudio(CdAudioLink& cd, const int c[5]) {
        const char* root = (source_ && source_->subbook) ? source_->subbook->rootPath : "";
        char letter = root[0];
        bool isDrive = ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) && root[1] == ':';
        if (isDrive) {
            cd.drive[0] = letter;
            cd.drive[1] = ':';
        }
        cd.track = uint16_t(c[0] / 100);
        cd.startMinute = uint8_t(c[1] / 100);
        cd.startSecond = uint8_t(c[1] % 100);
        cd.startFrame = uint8_t(c[2] / 100);
        cd.lengthMinute = uint8_t(c[3] / 100);
        cd.lengthSecond = uint8_t(c[3] % 100);
        cd.lengthFrame = uint8_t(c[4] / 100);
    }

    bool CdAudioMark() {
        int c[5];
        for (int& v : c) {
            if (!ReadBcd(v)) return capped_;
        }
        int32_t remembered = text_->itemCount;
        if (!AppendRawWordsThrough(kCdAudioEnd)) return false;
        if (text_->itemCount == remembered) AppendRaw(kItemSoundPlaceholder, Combined(), false);
        if (!fullMode_ || capped_) return true;
        LinkRecord* link = NewLink(kLinkSound, kSoundCdAudio);
        FillCdAudio(link->cdAudio, c);
        LinkItems(link, remembered, false);
        return true;
    }

    bool SoundMark() {
        int type;
        if (!ReadBcd(type)) return capped_;
        type %= 10;
        SoundLink sound;
        int c[5] = {};
        if (type != 0) {
            uint16_t f;
            if (!ReadWord(f)) return capped_;
            int t = (f / 1000) % 10, h = (f / 100) % 10, e = (f / 10) % 10, u = f % 10;
            sound.soundFormat = uint32_t((t % 2) * 2 + (h % 2));
            sound.bitsPerSample = e != 0 ? 8 : 16;
            sound.samplesPerSecond = u == 0 ? 44100 : (u == 1 ? 22050 : 11025);
            if (!ReadPosition(sound.startBlock, sound.startOffset) ||
                !ReadPosition(sound.endBlock, sound.endOffset)) {
                return capped_;
            }
        } else {
            for (int& v : c) {
                if (!ReadBcd(v)) return capped_;
            }
            if (!SkipWords(1)) return capped_;
        }
        int32_t remembered = text_->itemCount;
        uint16_t first;
        if (ReadWord(first)) {
            AppendItem(first);
            if (depth_ < kMaxNestingDepth) {
                ++depth_;
                bool ok = DecodeBlock(kSoundEnd, true);
                --depth_;
                if (!ok) return false;
            } else {
                stop_ = true;
            }
        }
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

    bool TrailerText() {
        if (!Nested(kTrailerTextEnd, nullptr)) return false;
        if (!closedByCode_) return true;  // stopped inside: the trailer is still to come
        uint16_t w;
        if (!ReadWord(w)) return capped_;
        for (int consumed = 1; consumed < 4; ++consumed) {
            if (!PeekWord(w) || (w >> 8) != 0x1E) break;
            ReadWord(w);
        }
        return true;
    }

    bool SkipOperandBlock() {
        uint16_t w;
        for (int i = 0; i < 5; ++i) {
            if (!ReadWord(w)) return capped_;
            if (w == kSkipOperandEnd) return true;
        }
        return true;
    }

    bool KeepTogether3() {
        if (!SkipWords(1)) return capped_;
        if (depth_ >= kMaxNestingDepth) {
            stop_ = true;
            return true;
        }
        ItemAttributes push = Layout(g_toggles.groupE6);
        bool pushed = Push(push);
        ++depth_;
        int32_t segmentStart = -1;
        bool ok = true;
        uint16_t w;
        for (;;) {
            if (!ReadWord(w)) break;  // the end of the stream ends this group
            if (w == kKeepTogether3End || w == kNestedTextEnd) break;
            if (w == kTab) segmentStart = text_->itemCount + 1;
            if (w == kNewline && segmentStart >= 0) {
                for (int32_t i = segmentStart; i < text_->itemCount; ++i) {
                    text_->items[size_t(i)].attributes.layoutFlags &= ~kLayoutGroupMask;
                }
            }
            bool acted = false;
            if (!Interpret(w, acted)) {
                ok = false;
                break;
            }
            if (acted && stop_) break;
        }
        --depth_;
        if (pushed) RemoveTopmost(push);
        FlipToggle(g_toggles.groupE6);
        return ok;
    }

    bool RunAction(const EscapeEntry& entry) {
        switch (entry.action) {
            case Action::None:
                return SkipByClosing(entry.closing);
            case Action::Newline:
                AppendNewline();
                return true;
            case Action::Nested:
                return Nested(entry.closing, nullptr);
            case Action::BeginNarrow:
                if (!Push(Format(kSizeNarrow))) ++refusedNarrow_;
                return true;
            case Action::EndNarrow:
                // the end of a narrow passage whose push was refused takes nothing off
                if (refusedNarrow_ > 0) --refusedNarrow_;
                else RemoveTopmost(Format(kSizeNarrow));
                return true;
            case Action::Subscript: {
                ItemAttributes a = Format(kSizeSubscript);
                return Nested(entry.closing, &a);
            }
            case Action::Superscript: {
                ItemAttributes a = Format(kSizeSuperscript);
                return Nested(entry.closing, &a);
            }
            case Action::Emphasis: {
                ItemAttributes a = Format(kFormatEmphasis);
                return Nested(entry.closing, &a);
            }
            case Action::Indent: {
                uint32_t position = LastWordPosition();
                int n;
                if (!ReadBcd(n)) return capped_;
                AppendRaw(kItemTab, Layout(kLayoutIndentMarker + uint32_t(n % 256) * 65536), false);
                lastIndentPosition_ = position;
                hasIndent_ = true;
                return true;
            }
            case Action::Tab: {
                int n;
                if (!ReadBcd(n)) return capped_;
                AppendRaw(kItemTab, Layout(kLayoutTabMarker + uint32_t(n % 256) * 256), false);
                return true;
            }
            case Action::SkipOperand:
                return SkipOperandBlock();
            case Action::Decoration: {
                int v;
                if (!ReadBcd(v)) return capped_;
                int digit = v % 10;
                ItemAttributes a = Format(digit == 1 ? kFormatItalic : digit == 3 ? kFormatDecorated : 0);
                return Nested(entry.closing, a.charFormat ? &a : nullptr);
            }
            case Action::Protection: {
                int v;
                if (!ReadBcd(v)) return capped_;
                ItemAttributes a = Layout((v & 4) ? kLayoutProtected : 0);
                return Nested(entry.closing, a.layoutFlags ? &a : nullptr);
            }
            case Action::KeepTogether: {
                ItemAttributes a = Layout(g_toggles.group1F10);
                bool ok = Nested(entry.closing, &a);
                // the last word inside: the one before the code that closed the group
                uint16_t inner = closedByCode_ ? wordBeforeLast_ : lastWord_;
                if (ok && inner == kNewline) AppendNewline();
                FlipToggle(g_toggles.group1F10);
                return ok;
            }
            case Action::KeepTogether2: {
                if (!SkipWords(1)) return capped_;
                ItemAttributes a = Layout(g_toggles.groupE4);
                bool ok = Nested(entry.closing, &a);
                FlipToggle(g_toggles.groupE4);
                return ok;
            }
            case Action::KeepTogether3:
                return KeepTogether3();
            case Action::Keyword:
                return KeywordMark();
            case Action::Reference:
                return ReferenceMark(entry.closing, false);
            case Action::Candidate:
                return ReferenceMark(entry.closing, true);
            case Action::MonoPicture:
                return MonoPictureMark();
            case Action::TrailerText:
                return TrailerText();
            case Action::CdAudio:
                return CdAudioMark();
            case Action::Sound:
                return SoundMark();
            case Action::ColourPicture:
                return ColourPictureMark();
        }
        return true;
    }

    BookFile& file_;
    bool fullMode_;
    DecodedText* text_ = nullptr;
    SearchHit* source_ = nullptr;
    uint8_t buffer_[kBufferBytes] = {};
    size_t bufferEnd_ = 0;
    size_t loaded_ = 0;     // bytes of the buffer read so far
    bool pending_ = false;  // more bytes of the buffer are still to be read
    size_t cursor_ = 0;
    uint32_t bufferPosition_ = 0;
    int buffersRead_ = 0;
    int bufferLimit_ = kFullBufferLimit;
    bool endOfFile_ = false;
    bool capped_ = false;
    bool stop_ = false;
    bool headingCut_ = false;  // a second heading keyword ended the text
    bool closedByCode_ = false;  // the last block decoded ended at its closing code or 0x1F03
    uint32_t lastIndentPosition_ = 0;
    bool hasIndent_ = false;
    int32_t countAfterNewline_ = -1;
    int headingKeywords_ = 0;
    uint32_t explicitNext_ = 0;
    uint16_t lastWord_ = 0;
    uint16_t wordBeforeLast_ = 0;
    int depth_ = 0;
    int refusedNarrow_ = 0;  // 0x1F04 pushes refused by the full stack, not yet ended
    std::vector<ItemAttributes> stack_;
    ItemAttributes combined_;
    bool combinedValid_ = false;
};

DecodedText* NewTextArray(int n) {
    auto storage = std::make_unique<DecodedText[]>(size_t(n));
    DecodedText* first = storage.get();
    for (int i = 0; i < n; ++i) first[i].group = first;
    first->liveCount = n;
    first->arraySize_ = n;
    first->arrayStorage_ = std::move(storage);
    return first;
}

}  // namespace

KeepTogetherToggles& CurrentKeepTogetherToggles() { return g_toggles; }
void ResetKeepTogetherToggles() { g_toggles = KeepTogetherToggles{}; }

DecodedText* ReadEntryText(SearchHit* hit) {
    if (!hit || !hit->subbook) return nullptr;
    try {
        BookFile file = OpenTextFile(hit->subbook);
        if (!file) return nullptr;
        DecodedTextPtr holder(NewTextArray(1));
        DecodedText* text = holder.get();
        text->source = hit;
        auto reader = std::make_unique<TextReader>(file, true);
        reader->Open(text, hit, hit->textPosition);
        uint16_t w;
        bool ok;
        if (reader->PeekWord(w) && w == kNestedText) {
            reader->ReadWord(w);
            ok = reader->DecodeBlock(kNestedTextEnd, false);
        } else {
            ok = reader->DecodeBlock(0x0000, false);
        }
        if (!ok) return nullptr;
        reader->AppendEnd();
        text->nextPosition = reader->NextPosition();
        return holder.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

DecodedText* ReadHeadings(SearchHit* hits, int n) {
    if (!hits || n <= 0 || !hits[0].subbook) return nullptr;
    DecodedText* texts = nullptr;
    try {
        BookFile file = OpenTextFile(hits[0].subbook);
        if (!file) return nullptr;
        texts = NewTextArray(n);
        auto reader = std::make_unique<TextReader>(file, false);
        for (int i = 0; i < n; ++i) {
            DecodedText* text = &texts[i];
            text->source = &hits[i];
            uint32_t position = hits[i].headingPosition ? hits[i].headingPosition : hits[i].textPosition;
            reader->Open(text, &hits[i], position);
            if (!reader->ReadHeading()) {
                for (int k = n - 1; k >= 0; --k) ReleaseDecodedText(&texts[k]);
                return nullptr;
            }
        }
        return texts;
    } catch (const std::bad_alloc&) {
        if (texts) {
            for (int k = n - 1; k >= 0; --k) ReleaseDecodedText(&texts[k]);
        }
        return nullptr;
    }
}

void ReleaseDecodedText(DecodedText* text) {
    if (!text) return;
    if (text->released_) {
        NoteSecondRelease("decoded text");
        return;
    }
    text->released_ = true;
    DecodedText* first = text->group ? text->group : text;
    text->links.clear();
    text->items.clear();
    text->items.shrink_to_fit();
    text->itemCount = 0;
    if (text->ownedSource && (text->ownedSource->flags & kHitRemembered)) {
        (void)text->ownedSource.release();  // the search history owns it now
    }
    text->ownedSource.reset();
    if (first->liveCount > 0 && --first->liveCount == 0) {
        std::unique_ptr<DecodedText[]> storage = std::move(first->arrayStorage_);
        // storage goes out of scope here and frees the whole array
    }
}
