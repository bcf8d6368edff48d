/*
 * Turns calls into the 16-bit words of a book's text file, appended in call order to one buffer.
 * Every method goes through Word() in the end: Text() maps characters to words, Bcd() and
 * Address() pack operands, and the mark methods put these between an opening and a closing code.
 * Each method returns the encoder, so calls chain and the chain reads in the order of the output.
 * Nothing tracks open marks, so a caller who uses the separate begin, end or close methods has to
 * balance them.
 */
#include "tools/bookwriter/text_encoder.h"

namespace bookwriter {

namespace {

// Full-width JIS X 0208 forms of printable ASCII.
uint16_t FullWidthJis(uint8_t c) {
    // Row 0x23 keeps the ASCII code as its low byte, so 'C' (0x43) becomes 0x2343.
    if (c >= '0' && c <= '9') return uint16_t(0x2330 + (c - '0'));
    if (c >= 'A' && c <= 'Z') return uint16_t(0x2341 + (c - 'A'));
    if (c >= 'a' && c <= 'z') return uint16_t(0x2361 + (c - 'a'));
    // Punctuation follows no such pattern and needs a table.
    switch (c) {
        case ' ': return 0x2121;
        case '!': return 0x212A;
        case '"': return 0x2149;
        case '#': return 0x2174;
        case '$': return 0x2170;
        case '%': return 0x2173;
        case '&': return 0x2175;
        case '\'': return 0x2147;
        case '(': return 0x214A;
        case ')': return 0x214B;
        case '*': return 0x2176;
        case '+': return 0x215C;
        case ',': return 0x2124;
        case '-': return 0x215D;
        case '.': return 0x2125;
        case '/': return 0x213F;
        case ':': return 0x2127;
        case ';': return 0x2128;
        case '<': return 0x2163;
        case '=': return 0x2161;
        case '>': return 0x2164;
        case '?': return 0x2129;
        case '@': return 0x2177;
        case '[': return 0x214E;
        case ']': return 0x214F;
        case '_': return 0x2132;
        // Backslash, '^', '`', braces, '|' and '~' end up here along with any non-printable byte.
        default: return 0x2129;  // '?' for anything else
    }
}

}  // namespace

// Puts one decimal digit in each nibble: 1234 becomes 0x1234. Negative values become 0 and only
// the last four digits survive, so 12345 becomes 0x2345.
uint16_t BcdWord(int value) {
    if (value < 0) value = 0;
    value %= 10000;
    return uint16_t(((value / 1000) << 12) | (((value / 100) % 10) << 8) | (((value / 10) % 10) << 4) | (value % 10));
}

TextEncoder& TextEncoder::Word(uint16_t word) {
    AppendU16(bytes_, word);
    return *this;
}

TextEncoder& TextEncoder::Text(const std::string& sjis) {
    // Walk the Shift JIS input so that ASCII and pairs are told apart.
    bool inNarrow = false;
    for (size_t i = 0; i < sjis.size(); ++i) {
        uint8_t s1 = uint8_t(sjis[i]);
        // The two ranges are the first bytes of double-byte Shift JIS characters. Control
        // characters are neither lead nor ASCII and add no word, so a line break has to come from
        // Newline().
        bool lead = (s1 >= 0x81 && s1 <= 0x9F) || (s1 >= 0xE0 && s1 <= 0xFC);
        bool ascii = !lead && s1 >= 0x20 && s1 < 0x7F;
        // Marks are written only where the kind of character changes: "abc" gives 0x1F04, three
        // words, 0x1F05. With the option off, inNarrow stays false and no mark appears.
        if (narrowAscii_ && ascii != inNarrow) {
            Word(ascii ? 0x1F04 : 0x1F05);
            inNarrow = ascii;
        }
        // The length test keeps a lead byte at the end of the string from being paired with
        // nothing. Skipping the second byte matters because it can lie in the ASCII range and
        // would be encoded again as a letter.
        if (lead && i + 1 < sjis.size()) {
            std::string pair = SjisToJis(sjis.substr(i, 2));
            Word(uint16_t((uint8_t(pair[0]) << 8) | uint8_t(pair[1])));
            ++i;
        } else if (ascii) {
            Word(FullWidthJis(s1));
        }
    }
    // Closes a run that reaches the end of the text, so narrow marks stay nested inside whatever
    // code the caller writes next.
    if (inNarrow) Word(0x1F05);
    return *this;
}

TextEncoder& TextEncoder::Gaiji(uint16_t code) { return Word(code); }
TextEncoder& TextEncoder::Bcd(int value) { return Word(BcdWord(value)); }
// The block number takes two words, high four digits first: block 12345, offset 678 becomes 0x0001
// 0x2345 0x0678.
TextEncoder& TextEncoder::Address(TextAddress at) {
    Word(BcdWord(int(at.block / 10000)));
    Word(BcdWord(int(at.block % 10000)));
    return Word(BcdWord(at.offset));
}
TextEncoder& TextEncoder::Zeros(size_t words) {
    for (size_t i = 0; i < words; ++i) Word(0);
    return *this;
}

TextEncoder& TextEncoder::Newline() { return Word(0x1F0A); }
TextEncoder& TextEncoder::Indent(int n) { return Word(0x1F09).Bcd(n); }
TextEncoder& TextEncoder::Tab(int n) { return Word(0x1F1A).Bcd(n); }
TextEncoder& TextEncoder::BeginNested() { return Word(0x1F02); }
TextEncoder& TextEncoder::EndNested() { return Word(0x1F03); }
TextEncoder& TextEncoder::BeginNarrow() { return Word(0x1F04); }
TextEncoder& TextEncoder::EndNarrow() { return Word(0x1F05); }

// Text() closes its own narrow run before returning, so the marks nest properly: 0x1F06 0x1F04 ...
// 0x1F05 0x1F07.
TextEncoder& TextEncoder::Subscript(const std::string& text) { return Word(0x1F06).Text(text).Word(0x1F07); }
TextEncoder& TextEncoder::Superscript(const std::string& text) { return Word(0x1F0E).Text(text).Word(0x1F0F); }
TextEncoder& TextEncoder::Emphasis(const std::string& text) { return Word(0x1F12).Text(text).Word(0x1F13); }
TextEncoder& TextEncoder::Decoration(int value, const std::string& text) {
    return Word(0x1FE0).Bcd(value).Text(text).Word(0x1FE1);
}
TextEncoder& TextEncoder::Protection(int value, const std::string& text) {
    return Word(0x1FE2).Bcd(value).Text(text).Word(0x1FE3);
}
TextEncoder& TextEncoder::KeepTogether(const std::string& text) { return Word(0x1F10).Text(text).Word(0x1F11); }
TextEncoder& TextEncoder::Keyword(uint16_t operand, const std::string& text) {
    return Word(0x1F41).Word(operand).Text(text).Word(0x1F61);
}
// With indent 1 this writes 0x1F09 0x0001 0x1F41 0x0100, the heading, 0x1F61 and 0x1F0A.
TextEncoder& TextEncoder::BeginEntry(int indent, const std::string& heading) {
    return Indent(indent).Keyword(0x0100, heading).Newline();
}
// The target follows the closing code, so it can be supplied after the marked text has been
// written.
TextEncoder& TextEncoder::CloseReference(TextAddress target) { return Word(0x1F62).Address(target); }
TextEncoder& TextEncoder::CloseCandidate(TextAddress target) { return Word(0x1F63).Address(target); }
TextEncoder& TextEncoder::Reference(const std::string& text, TextAddress target) {
    return Word(0x1F42).Text(text).CloseReference(target);
}
TextEncoder& TextEncoder::Candidate(const std::string& text, TextAddress target) {
    return Word(0x1F43).Text(text).CloseCandidate(target);
}

// Height is stored before width, the reverse of the parameter order, and each is split into
// thousands and remainder: 1200 becomes 0x0001 0x0200.
TextEncoder& TextEncoder::MonoPicture(int number, int width, int height, const std::string& text, TextAddress at) {
    Word(0x1F44).Bcd(number).Bcd(height / 1000).Bcd(height % 1000).Bcd(width / 1000).Bcd(width % 1000);
    return Text(text).Word(0x1F64).Address(at);
}
// Unlike MonoPicture, the position comes before the text, and the closing code has no operand.
TextEncoder& TextEncoder::ColourPicture(int q1, int number, const std::string& text, TextAddress at) {
    Word(0x1F4D).Bcd(q1).Bcd(number).Bcd(0).Bcd(0).Bcd(0).Bcd(0).Address(at);
    return Text(text).Word(0x1F6D);
}
// Values are packed as pairs of digits: track 3 is 0x0300, a start of 2:05 is 0x0205, frame 10 is
// 0x1000. Each part must stay below 100 or it spills into its neighbour.
TextEncoder& TextEncoder::CdAudio(int track, int startMinute, int startSecond, int startFrame,
                                  int lengthMinute, int lengthSecond, int lengthFrame, const std::string& text) {
    Word(0x1F48).Bcd(track * 100).Bcd(startMinute * 100 + startSecond).Bcd(startFrame * 100);
    Bcd(lengthMinute * 100 + lengthSecond).Bcd(lengthFrame * 100);
    return Text(text).Word(0x1F68);
}
// The format word is written as it stands, not as BCD, while both positions take three BCD words
// each.
TextEncoder& TextEncoder::Sound(int typeDigit, uint16_t formatWord, TextAddress start, TextAddress end,
                                const std::string& text) {
    Word(0x1F4A).Bcd(typeDigit).Word(formatWord).Address(start).Address(end);
    return Text(text).Word(0x1F6A);
}
// Type digit 0 selects this layout, which is why Sound() needs another digit. The five operands
// match those of CdAudio().
TextEncoder& TextEncoder::SoundCd(int track, int startMinute, int startSecond, int startFrame,
                                  int lengthMinute, int lengthSecond, int lengthFrame, const std::string& text) {
    Word(0x1F4A).Bcd(0).Bcd(track * 100).Bcd(startMinute * 100 + startSecond).Bcd(startFrame * 100);
    Bcd(lengthMinute * 100 + lengthSecond).Bcd(lengthFrame * 100).Word(0);
    return Text(text).Word(0x1F6A);
}

}  // namespace bookwriter
