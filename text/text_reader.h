// The text reader's machine, shared by its two source files: the buffers,
// items and decoding loops (text_reader.cpp, whose opening comment tells how
// a text is read) and the escape-code actions (escape_actions.cpp). Internal
// to the text module.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/escape_codes.h"
#include "text/text.h"

namespace textreader {

constexpr size_t kBufferBytes = 2048;
constexpr int kFullBufferLimit = 64;
constexpr int kListBufferLimit = 2;
// Buffers read past the limit before the stream is cut (the end-of-buffers
// cap). An entry reads on to the next code with an action; a heading needs
// nothing past the buffer whose refill raised the stop.
constexpr int kFullBuffersPastLimit = 64;
constexpr int kListBuffersPastLimit = 1;

// ---- Escape table ----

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
    uint8_t operands;  // words read right after the opening code, before the action
};
constexpr int kMaxLeadingOperands = 9;  // the colour picture's

// The table entry a code opens; null for any other word.
const EscapeEntry* FindEntry(uint16_t w);
// The closing code of some table entry.
bool IsClosingCode(uint16_t w);

// ---- State ----

// Why the text in hand is ending (text_reader.cpp tells the flow). The
// states from kStopped on raise the stop flag (Stopping() compares).
enum class TextEnd : uint8_t {
    kReading,      // no limit met yet
    kFileEnded,    // the words ran out at the end of the file before any stop
    kStopped,      // the buffer limit was passed, or the nesting is too deep
    kHeadingCut,   // a second heading keyword ended the entry
    kHeadingFull,  // list mode: the heading holds its items
    kCapped,       // the stream was cut at the end-of-buffers cap
};

// How one block of text ended.
enum class BlockEnd : uint8_t {
    kFailed,  // the words ran out at the end of the file: the text fails
    kClosed,  // at its closing code or 0x1F03
    kCut,     // by a stop, or where the stream ends without failing
};

class TextReader {
public:
    TextReader(BookFile& file, bool fullMode) : file_(file), fullMode_(fullMode) {}

    // Starts a text at a position: resets the state, reads the first piece.
    void Open(DecodedText* text, SearchHit* source, uint32_t position);

    // The next word; false when the stream has no more.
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
    // After the words ran out: the first byte of the file the reader did not get.
    uint64_t MissingPosition() const { return uint64_t(bufferPosition_) + bufferEnd_; }
    uint32_t NextWordPosition() const { return bufferPosition_ + uint32_t(cursor_); }
    // Where the text that follows this one begins.
    uint32_t NextPosition();

    // Decodes up to the closing code (or 0x1F03). endOk: the stream's end
    // ends the block without failure.
    BlockEnd DecodeBlock(uint16_t closing, bool endOk);
    // Reads one heading (list mode) after Open; false fails the call.
    bool ReadHeading();
    // Items a heading takes at most (kWholeHeading: up to its newline).
    void SetHeadingItemLimit(int limit) { headingItemLimit_ = limit; }
    // Appends the end-of-text item.
    void AppendEnd() { AppendItem(kItemEndOfText); }

private:
    // ---- State (text_reader.cpp) ----

    // Moves to a later state: a stop stands once raised, except that a
    // heading keyword marks it and the cap ends the stream after it.
    void EndWith(TextEnd next);
    // The stop flag: the text ends at the next code with an action.
    bool Stopping() const { return end_ >= TextEnd::kStopped; }
    // The stream ran out inside a code: the text stands as read at the cap
    // and fails at the end of the file.
    bool StreamEndOk() const { return end_ == TextEnd::kCapped; }
    // List mode: the heading is complete (its items, or a stop).
    bool HeadingDone();

    // ---- Buffers (text_reader.cpp) ----

    void Fill();
    void LoadPiece();
    void Complete(size_t end);
    bool LoadMore();
    bool Refill();

    // ---- Items (text_reader.cpp) ----

    const ItemAttributes& Combined();
    bool Push(const ItemAttributes& a);
    void RemoveTopmost(const ItemAttributes& a);
    void AppendRaw(uint16_t code, const ItemAttributes& attributes, bool convert);
    void AppendItem(uint16_t code) { AppendRaw(code, Combined(), true); }
    void AppendNewline();
    void CutItems(int32_t count);
    static ItemAttributes Format(uint32_t charFormat) { return ItemAttributes{0, 0, 0, charFormat}; }
    static ItemAttributes Layout(uint32_t layoutFlags) { return ItemAttributes{0, 0, layoutFlags, 0}; }

    // ---- Decoding and skipping (text_reader.cpp) ----

    bool Interpret(uint16_t w, bool& acted);
    BlockEnd Nested(uint16_t closing, const ItemAttributes* push);
    bool SkipWords(int n);
    bool SkipThrough(uint16_t code);
    bool SkipByClosing(uint16_t closing);
    bool SkipUnknownCode(uint16_t w);
    bool ReadPosition(uint32_t& block, uint16_t& offset);
    BlockEnd AppendRawWordsThrough(uint16_t closing);

    // ---- Actions (escape_actions.cpp) ----

    bool RunAction(const EscapeEntry& entry);
    bool Indent(uint32_t codePosition, uint16_t operand);
    bool KeepTogether(uint16_t closing);
    bool KeepTogether3();
    bool SkipOperandBlock();
    bool KeywordMark(uint32_t codePosition, uint16_t operand);
    bool ReferenceMark(uint16_t closing, bool candidate);
    bool MonoPictureMark(const uint16_t* operands);
    bool ColourPictureMark(const uint16_t* operands);
    bool CdAudioMark(const uint16_t* operands);
    bool SoundMark(uint16_t typeOperand);
    bool TrailerText();
    bool MarkIntact(BlockEnd end, int32_t remembered) const;
    LinkRecord* NewLink(int32_t kind, int32_t mediaKind);
    void LinkItems(LinkRecord* link, int32_t from, bool onlyUnlinked);
    void FillCdAudio(CdAudioLink& cd, const int c[5]) const;

    BookFile& file_;
    const bool fullMode_;
    DecodedText* text_ = nullptr;
    SearchHit* source_ = nullptr;
    TextEnd end_ = TextEnd::kReading;

    // The buffer: kBufferBytes of the file from bufferPosition_ (fewer at its
    // end), read in pieces as the cursor reaches them.
    uint8_t buffer_[kBufferBytes] = {};
    uint32_t bufferPosition_ = 0;
    size_t bufferEnd_ = 0;     // known once the bytes up to it are in
    size_t loaded_ = 0;        // bytes of the buffer read so far
    size_t cursor_ = 0;
    bool pending_ = false;     // more bytes of the buffer are still to be read
    bool lastBuffer_ = false;  // the buffer holds the end of the file
    int buffersRead_ = 0;
    int bufferLimit_ = kFullBufferLimit;
    int headingItemLimit_ = kHeadingItemLimit;
    int bufferCap_ = kFullBufferLimit + kFullBuffersPastLimit;

    // Facts of the text read so far.
    uint16_t lastWord_ = 0;
    uint16_t wordBeforeLast_ = 0;
    int depth_ = 0;
    uint32_t lastIndentPosition_ = 0;
    bool hasIndent_ = false;
    int32_t countAfterNewline_ = -1;
    int headingKeywords_ = 0;
    uint32_t explicitNext_ = 0;
    int refusedNarrow_ = 0;  // 0x1F04 pushes refused by the full stack, not yet ended

    std::vector<ItemAttributes> stack_;
    ItemAttributes combined_;
    bool combinedValid_ = false;
};

}  // namespace textreader
