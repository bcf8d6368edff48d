// The text reader: decodes entry bodies (full mode) and headings (list mode)
// from a subbook's text file into display items.
//
// How a text is read. Open() resets the machine at a TextPosition. Words come
// from 2048-byte buffers that follow one another from that position; each is
// read from the file in pieces as the cursor reaches them, so that a heading
// does not copy a whole buffer. An entry is one block: DecodeBlock reads
// words up to its closing code (or 0x1F03), appends an item for each
// character, skips unknown codes by their rule, and runs the action of each
// escape code of the table (escape_actions.cpp). Actions read their operands
// and, when they enclose text, decode a nested block with an attribute entry
// pushed, so the nesting of marks is the nesting of calls. A heading is read
// by ReadHeading, a loop that takes a subset of the codes and ends at the
// first newline.
//
// Why the text ends is the end-state, TextEnd:
//   kReading     nothing ends it: blocks run to their closing codes.
//   kStopped     the refill after the buffer limit (64 buffers, 2 for a
//                heading), or nesting too deep: a block ends after its next
//                code with an action, and so does each block around it, so
//                the text ends cut there; nextPosition then points where the
//                reading stopped, and the next read continues the entry.
//   kHeadingCut  a second heading keyword ended the entry: as kStopped, and
//                the marks around it build no record.
//   kHeadingFull a heading holds its 24 items: as kStopped.
//   kCapped      the stream was cut at the end-of-buffers cap: words no longer
//                come, and the text stands as read.
//   kFileEnded   words no longer come because the file ended: a block still
//                open fails, and with it the whole read.
// A stop is raised once; a heading keyword may mark it, and the cap may end
// the stream after it. When the file ends after a stop the state stays: the
// words run out as at kFileEnded, but the blocks that end at the stream's end
// without failing (a sound mark, a third-kind group) let the text stand.
// In list mode a block also ends before a word once the heading is complete,
// so the work per heading does not depend on what follows it.
#include "text/text_reader.h"

#include <algorithm>
#include <new>

#include "platform/release_check.h"
#include "text/text_file.h"

using namespace textcodes;

namespace textreader {

namespace {

constexpr size_t kPieceBytes = 256;
constexpr size_t kFullInitialItems = 1024;
// Headings average under ten items: a first block this small comes from the
// allocator's fast path (1.5 KB for 32 did not).
constexpr size_t kListInitialItems = 16;
constexpr size_t kAttributeStackSize = 64;

}  // namespace

// ---- Opening and state ----------------------------------------------------

void TextReader::Open(DecodedText* text, SearchHit* source, uint32_t position) {
    text_ = text;
    source_ = source;
    end_ = TextEnd::kReading;
    bufferPosition_ = position;
    bufferEnd_ = 0;
    loaded_ = 0;
    cursor_ = 0;
    pending_ = false;
    lastBuffer_ = false;
    buffersRead_ = 0;
    bufferLimit_ = fullMode_ ? kFullBufferLimit : kListBufferLimit;
    bufferCap_ = bufferLimit_ + (fullMode_ ? kFullBuffersPastLimit : kListBuffersPastLimit);
    lastWord_ = 0;
    wordBeforeLast_ = 0;
    depth_ = 0;
    lastIndentPosition_ = 0;
    hasIndent_ = false;
    countAfterNewline_ = -1;
    headingKeywords_ = 0;
    explicitNext_ = 0;
    refusedNarrow_ = 0;
    stack_.clear();
    stack_.push_back(ItemAttributes{});
    combinedValid_ = false;
    if (!file_.Seek(position)) {
        lastBuffer_ = true;  // nothing to read: the first word ends the stream
        return;
    }
    Fill();
}

void TextReader::EndWith(TextEnd next) {
    switch (next) {
        case TextEnd::kHeadingCut:
        case TextEnd::kCapped:
            if (end_ != TextEnd::kFileEnded) end_ = next;
            break;
        default:
            if (end_ == TextEnd::kReading) end_ = next;
            break;
    }
}

bool TextReader::HeadingDone() {
    if (headingItemLimit_ != kWholeHeading && text_->itemCount >= headingItemLimit_) EndWith(TextEnd::kHeadingFull);
    return Stopping();
}

// ---- Buffers ----------------------------------------------------------------

// The reader sees each buffer as if read at once: bufferEnd_ and lastBuffer_
// are known once the bytes up to them are in (a short piece ends the buffer).
void TextReader::Fill() {
    loaded_ = 0;
    bufferEnd_ = kBufferBytes;
    pending_ = true;
    cursor_ = 0;
    ++buffersRead_;
    LoadPiece();
}

void TextReader::LoadPiece() {
    const size_t want = std::min(kPieceBytes, kBufferBytes - loaded_);
    const size_t n = file_.Read(buffer_ + loaded_, want);
    loaded_ += n;
    if (n < want) {
        pending_ = false;
        bufferEnd_ = loaded_ & ~size_t(1);  // a final odd byte is ignored
        lastBuffer_ = true;
        loaded_ = bufferEnd_;
    } else if (loaded_ == kBufferBytes) {
        pending_ = false;
    }
}

// Reads pieces until `end` bytes are in or the buffer is complete.
void TextReader::Complete(size_t end) {
    while (pending_ && loaded_ < end) LoadPiece();
}

// Makes the word at the cursor readable: the rest of the buffer or the next one.
bool TextReader::LoadMore() {
    Complete(cursor_ + 2);
    if (cursor_ + 2 <= loaded_) return true;
    return Refill();
}

bool TextReader::Refill() {
    if (end_ == TextEnd::kCapped) return false;
    if (lastBuffer_) {
        EndWith(TextEnd::kFileEnded);
        return false;
    }
    if (buffersRead_ >= bufferLimit_) EndWith(TextEnd::kStopped);  // the refill still happens
    if (buffersRead_ >= bufferCap_) {
        EndWith(TextEnd::kCapped);
        return false;
    }
    bufferPosition_ += uint32_t(kBufferBytes);
    Fill();
    if (loaded_ != 0) return true;
    EndWith(TextEnd::kFileEnded);
    return false;
}

uint32_t TextReader::NextPosition() {
    if (cursor_ + 2 > loaded_) Complete(cursor_ + 2);
    if (cursor_ + 2 <= bufferEnd_ && buffer_[cursor_] == 0 && buffer_[cursor_ + 1] == 0) {
        uint32_t p = NextWordPosition();
        return (p + (kBufferBytes - 1)) / kBufferBytes * kBufferBytes;
    }
    if (explicitNext_ != 0) return explicitNext_;
    return NextWordPosition();
}

// ---- Items ------------------------------------------------------------------

const ItemAttributes& TextReader::Combined() {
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
        const uint32_t size = e.charFormat & kFormatSizeMask;
        if (size) c.charFormat = (c.charFormat & ~kFormatSizeMask) | size;
        if (size == kSizeSubscript) c.charFormat |= kFormatInSubscript;
        if (size == kSizeSuperscript) c.charFormat |= kFormatInSuperscript;
        c.charFormat |= e.charFormat & (kFormatItalic | kFormatDecorated | kFormatEmphasis);
    }
    combined_ = c;
    combinedValid_ = true;
    return combined_;
}

bool TextReader::Push(const ItemAttributes& a) {
    if (stack_.size() >= kAttributeStackSize) return false;
    stack_.push_back(a);
    combinedValid_ = false;
    return true;
}

// Removes the topmost entry equal to a (never the base entry).
void TextReader::RemoveTopmost(const ItemAttributes& a) {
    for (size_t i = stack_.size(); i-- > 1;) {
        if (stack_[i] == a) {
            stack_.erase(stack_.begin() + std::ptrdiff_t(i));
            combinedValid_ = false;
            return;
        }
    }
}

void TextReader::AppendRaw(uint16_t code, const ItemAttributes& attributes, bool convert) {
    std::vector<DisplayItem>& items = text_->items;
    if (items.size() == items.capacity()) {
        // Doubling: a text cut only at the cap holds some 100,000 items.
        size_t first = fullMode_ ? kFullInitialItems : kListInitialItems;
        items.reserve(items.empty() ? first : items.capacity() * 2);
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
}

void TextReader::AppendNewline() {
    AppendRaw(kItemNewline, ItemAttributes{0, 0, 0, 0}, false);
    countAfterNewline_ = text_->itemCount;
}

void TextReader::CutItems(int32_t count) {
    if (count < 0 || count >= text_->itemCount) return;
    text_->items.resize(size_t(count));
    text_->itemCount = count;
}

// ---- Decoding -----------------------------------------------------------------

BlockEnd TextReader::DecodeBlock(uint16_t closing, bool endOk) {
    uint16_t w;
    for (;;) {
        if (!fullMode_ && HeadingDone()) return BlockEnd::kCut;
        if (!ReadWord(w)) return endOk || StreamEndOk() ? BlockEnd::kCut : BlockEnd::kFailed;
        if (w == closing || w == kNestedTextEnd) return BlockEnd::kClosed;
        bool acted = false;
        if (!Interpret(w, acted)) return BlockEnd::kFailed;
        // The stop is looked at only after an action, so characters go on
        // to the next such code.
        if (acted && Stopping()) return BlockEnd::kCut;
    }
}

// One word of a block other than its closing code. False fails the block;
// acted tells that a code with an action ran.
bool TextReader::Interpret(uint16_t w, bool& acted) {
    if (IsCharacterWord(w)) {
        AppendItem(w);
        return true;
    }
    if (const EscapeEntry* entry = FindEntry(w)) {
        if (entry->action != Action::None) {
            acted = true;
            return RunAction(*entry);
        }
        return SkipByClosing(entry->closing);
    }
    return SkipUnknownCode(w);
}

// Remembers state, decodes up to the closing code with an attribute entry
// pushed, and takes the push back.
BlockEnd TextReader::Nested(uint16_t closing, const ItemAttributes* push) {
    if (depth_ >= kMaxNestingDepth) {
        EndWith(TextEnd::kStopped);  // too deep: end the text here
        return BlockEnd::kCut;
    }
    bool pushed = push && Push(*push);
    ++depth_;
    BlockEnd end = DecodeBlock(closing, false);
    --depth_;
    if (pushed) RemoveTopmost(*push);
    return end;
}

bool TextReader::ReadHeading() {
    uint16_t w;
    if (PeekWord(w) && w == kNestedText) ReadWord(w);
    for (;;) {
        if (!ReadWord(w)) return StreamEndOk();
        if (HeadingDone() || w == kNewline) return true;
        if (IsCharacterWord(w)) {
            AppendItem(w);
            continue;
        }
        const EscapeEntry* entry = FindEntry(w);
        if (!entry) {
            if (!SkipUnknownCode(w)) return false;
            continue;
        }
        if (entry->action == Action::None) return SkipByClosing(entry->closing);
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
                if (!ReadWord(operand)) return StreamEndOk();
                break;
            }
            default:
                return true;
        }
    }
}

// Appends every word up to the closing code as it stands.
BlockEnd TextReader::AppendRawWordsThrough(uint16_t closing) {
    uint16_t w;
    for (;;) {
        if (!fullMode_ && HeadingDone()) return BlockEnd::kCut;
        if (!ReadWord(w)) return StreamEndOk() ? BlockEnd::kCut : BlockEnd::kFailed;
        if (w == closing) return BlockEnd::kClosed;
        AppendItem(w);
    }
}

// ---- Skipping -------------------------------------------------------------------

bool TextReader::SkipWords(int n) {
    uint16_t w;
    for (int i = 0; i < n; ++i) {
        if (!ReadWord(w)) return false;
    }
    return true;
}

bool TextReader::SkipThrough(uint16_t code) {
    uint16_t w;
    for (;;) {
        if (!ReadWord(w)) return false;
        if (w == code) return true;
    }
}

bool TextReader::SkipByClosing(uint16_t closing) {
    if (closing == kNoClosing) return true;
    if (closing == kOneOperand) return SkipWords(1) || StreamEndOk();
    return SkipThrough(closing) || StreamEndOk();
}

bool TextReader::SkipUnknownCode(uint16_t w) {
    bool ok = true;
    uint8_t lo = uint8_t(w);
    if ((w >> 8) != 0x1F || lo == 0) return true;
    if (w == 0x1F0A || w == 0x1F08 || w == 0x1F0D || (w >= 0x1F16 && w <= 0x1F19)) return true;
    if (w == kIndent || w == kTab) ok = SkipWords(1);
    else if (w == kReferenceEnd || w == kCandidateEnd || w == kMonoPictureEnd) ok = SkipWords(3);
    else if (IsClosingCode(w)) ok = SkipWords(1);
    else if ((w >= 0x1F02 && w <= 0x1F15) || (w >= 0x1FE0 && w <= 0x1FEF)) ok = SkipThrough(uint16_t(w + 1));
    else ok = SkipThrough(uint16_t(w + 0x20));
    return ok || StreamEndOk();
}

bool TextReader::ReadPosition(uint32_t& block, uint16_t& offset) {
    uint16_t w1, w2, w3;
    if (!ReadWord(w1) || !ReadWord(w2) || !ReadWord(w3)) return false;
    block = OperandBlock(w1, w2);
    offset = uint16_t(BcdValue(w3));
    return true;
}

namespace {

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

}  // namespace textreader

using textreader::BlockEnd;
using textreader::TextReader;

DecodedText* ReadEntryText(SearchHit* hit, BookFault* fault) {
    if (!hit || !hit->subbook) return nullptr;
    try {
        BookFile file = textfile::Open(hit->subbook, fault);
        if (!file) return nullptr;
        DecodedTextPtr holder(textreader::NewTextArray(1));
        DecodedText* text = holder.get();
        text->source = hit;
        auto reader = std::make_unique<TextReader>(file, true);
        reader->Open(text, hit, hit->textPosition);
        uint16_t w;
        BlockEnd end;
        if (reader->PeekWord(w) && w == kNestedText) {
            reader->ReadWord(w);
            end = reader->DecodeBlock(kNestedTextEnd, false);
        } else {
            end = reader->DecodeBlock(0x0000, false);
        }
        if (end == BlockEnd::kFailed) {
            textfile::NoteEnd(fault, file, hit->subbook, hit->textPosition, reader->MissingPosition());
            return nullptr;
        }
        reader->AppendEnd();
        text->nextPosition = reader->NextPosition();
        return holder.release();
    } catch (const std::bad_alloc&) {
        NoteFault(fault, FaultKind::kNoMemory);
        return nullptr;
    }
}

DecodedText* ReadHeadings(SearchHit* hits, int n, BookFault* fault, int itemLimit) {
    if (!hits || n <= 0 || !hits[0].subbook) return nullptr;
    DecodedText* texts = nullptr;
    auto releaseAll = [&] {
        if (!texts) return;
        for (int k = n - 1; k >= 0; --k) ReleaseDecodedText(&texts[k]);
        texts = nullptr;
    };
    try {
        BookFile file = textfile::Open(hits[0].subbook, fault);
        if (!file) return nullptr;
        texts = textreader::NewTextArray(n);
        auto reader = std::make_unique<TextReader>(file, false);
        reader->SetHeadingItemLimit(itemLimit);
        for (int i = 0; i < n; ++i) {
            DecodedText* text = &texts[i];
            text->source = &hits[i];
            uint32_t position = hits[i].headingPosition ? hits[i].headingPosition : hits[i].textPosition;
            reader->Open(text, &hits[i], position);
            if (!reader->ReadHeading()) {
                releaseAll();
                textfile::NoteEnd(fault, file, hits[0].subbook, position, reader->MissingPosition());
                return nullptr;
            }
        }
        return texts;
    } catch (const std::bad_alloc&) {
        releaseAll();
        NoteFault(fault, FaultKind::kNoMemory);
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

DecodedText* NewDecodedText() {
    try {
        return textreader::NewTextArray(1);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
