// Encodes entry text for fixture books: characters, gaiji and escape codes as
// the big-endian words of a text file, so that a test reads as "an entry with
// this markup":
//     TextEncoder text;
//     text.BeginEntry(1, "りんご").Text("果物。").Reference("→apple", target).Newline();
//     uint32_t block = dict.honmon.AppendBlocks(text.bytes());
#pragma once
#include <cstdint>
#include <string>

#include "tools/bookwriter/book_writer.h"

namespace bookwriter {

// A position in the text file as the escape codes store it.
struct TextAddress {
    uint32_t block = 0;
    uint16_t offset = 0;
    // (block - 1) * 2048 + offset, 0 for block 0.
    uint32_t Position() const { return block == 0 ? 0 : (block - 1) * kBlockBytes + offset; }
    static TextAddress At(uint32_t position) {
        return TextAddress{position / kBlockBytes + 1, uint16_t(position % kBlockBytes)};
    }
};

// Four decimal digits as a BCD word (0..9999).
uint16_t BcdWord(int value);

class TextEncoder {
public:
    // ---- Words ----
    // Shift JIS characters as JIS X 0208 words; printable ASCII becomes its
    // full-width form.
    TextEncoder& Text(const std::string& sjis);
    // With it on, Text() puts runs of ASCII inside narrow marks, as book
    // makers store Latin text (full-width codes shown half-width).
    TextEncoder& NarrowAscii(bool on) {
        narrowAscii_ = on;
        return *this;
    }
    TextEncoder& Word(uint16_t word);     // any word as it stands
    TextEncoder& Gaiji(uint16_t code);    // an external character (0xA121...)
    TextEncoder& Bcd(int value);          // an operand word
    TextEncoder& Address(TextAddress at); // three-word position operand
    TextEncoder& Zeros(size_t words);     // 0x0000 padding

    // ---- Layout ----
    TextEncoder& Newline();               // 0x1F0A
    TextEncoder& Indent(int n);           // 0x1F09 n
    TextEncoder& Tab(int n);              // 0x1F1A n
    TextEncoder& BeginNested();           // 0x1F02
    TextEncoder& EndNested();             // 0x1F03
    TextEncoder& BeginNarrow();           // 0x1F04
    TextEncoder& EndNarrow();             // 0x1F05

    // ---- Marks around text (text is Shift JIS, encoded as by Text) ----
    TextEncoder& Subscript(const std::string& text);    // 0x1F06 ... 0x1F07
    TextEncoder& Superscript(const std::string& text);  // 0x1F0E ... 0x1F0F
    TextEncoder& Emphasis(const std::string& text);     // 0x1F12 ... 0x1F13
    TextEncoder& Decoration(int value, const std::string& text);  // 0x1FE0 v ... 0x1FE1
    TextEncoder& Protection(int value, const std::string& text);  // 0x1FE2 v ... 0x1FE3
    TextEncoder& KeepTogether(const std::string& text);           // 0x1F10 ... 0x1F11
    TextEncoder& Keyword(uint16_t operand, const std::string& text);  // 0x1F41 w ... 0x1F61
    // A heading keyword (operand 0x0100) after an indent of 1: how entries begin.
    TextEncoder& BeginEntry(int indent, const std::string& heading);
    TextEncoder& Reference(const std::string& text, TextAddress target);  // 0x1F42 ... 0x1F62 pos
    TextEncoder& Candidate(const std::string& text, TextAddress target);  // 0x1F43 ... 0x1F63 pos
    // Opening and closing codes on their own, for nesting marks by hand.
    TextEncoder& Open(uint16_t code) { return Word(code); }
    TextEncoder& Close(uint16_t code) { return Word(code); }
    TextEncoder& CloseReference(TextAddress target);  // 0x1F62 pos
    TextEncoder& CloseCandidate(TextAddress target);  // 0x1F63 pos

    // ---- Media marks ----
    // 0x1F44 p1..p5 text 0x1F64 pos
    TextEncoder& MonoPicture(int number, int width, int height, const std::string& text, TextAddress at);
    // 0x1F4D q1..q6 pos text 0x1F6D
    TextEncoder& ColourPicture(int q1, int number, const std::string& text, TextAddress at);
    // 0x1F48 c1..c5 text 0x1F68: track, start m:s:f, length m:s:f
    TextEncoder& CdAudio(int track, int startMinute, int startSecond, int startFrame,
                         int lengthMinute, int lengthSecond, int lengthFrame, const std::string& text);
    // 0x1F4A type f start end text 0x1F6A (type digit other than 0)
    TextEncoder& Sound(int typeDigit, uint16_t formatWord, TextAddress start, TextAddress end,
                       const std::string& text);
    // 0x1F4A 0 c1..c5 x text 0x1F6A (CD audio through the sound mark)
    TextEncoder& SoundCd(int track, int startMinute, int startSecond, int startFrame,
                         int lengthMinute, int lengthSecond, int lengthFrame, const std::string& text);

    const Bytes& bytes() const { return bytes_; }
    size_t Size() const { return bytes_.size(); }

private:
    Bytes bytes_;
    bool narrowAscii_ = false;
};

}  // namespace bookwriter
