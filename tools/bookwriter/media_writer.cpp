/*
 * Builds byte images of media data: picture tables, bitmaps, wave chunks, control-code scripts and
 * streams of scenes. Positions are byte offsets that are turned into 1-based 2048-byte blocks plus
 * an offset, in scripts as decimal digits. StreamBuilder reserves a fixed size for each scene when
 * it is added, so the place of a resource is known before the stream exists. Add scenes first,
 * then their data, put the returned positions into scripts, and call Build last. Several functions
 * take adjustments that make a stored size differ from the real one.
 */
#include "tools/bookwriter/media_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace mediawriter {
namespace {

void PutLe16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void PutLe32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
// Picture tables, scene numbers and script words are big-endian, whereas chunk sizes, bitmap
// fields and wave fields use the little-endian helpers.
void PutBe16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
// Reads exactly four characters, so shorter names need their padding, as in "fmt ".
void PutTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(tag[i]));
}

}  // namespace

// Byte 0 is block 1, offset 0 here, whereas Script::Position writes it as block 0.
BlockPosition PositionOfByte(uint32_t byte) {
    return BlockPosition{byte / 2048u + 1, uint16_t(byte % 2048u)};
}

// Grows the file with zeros up to the end of the new bytes, including any gap before them. Bytes
// already there are overwritten, and the file never shrinks.
BlockPosition BlockFile::PutAt(uint32_t byte, const Bytes& bytes) {
    if (bytes_.size() < byte + bytes.size()) bytes_.resize(byte + bytes.size(), 0);
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + byte);
    return PositionOfByte(byte);
}

BlockPosition BlockFile::Append(const Bytes& bytes, bool blockAligned) {
    uint32_t at = uint32_t(bytes_.size());
    // Rounds up to a block boundary: 2049 becomes 4096, while 2048 stays. PutAt fills the gap with
    // zeros.
    if (blockAligned) at = (at + 2047u) / 2048u * 2048u;
    return PutAt(at, bytes);
}

// Type 2 has 13 zero bytes before its entries and 16 bytes per entry; other types have 12 per
// entry and nothing before them. The stored length counts the type byte and the length field
// itself, so two entries of type 1 give 24 + 3 = 27, before lengthAdjust.
Bytes PictureTable(uint8_t type, const std::vector<TableEntry>& entries, int lengthAdjust) {
    Bytes body;
    if (type == 2) body.resize(13, 0);
    for (const TableEntry& e : entries) {
        size_t at = body.size();
        body.resize(at + (type == 2 ? 16 : 12), 0);
        body[at] = uint8_t(e.number >> 8);
        body[at + 1] = uint8_t(e.number);
        body[at + 4] = e.byte4;
        body[at + 5] = e.byte5;
    }
    Bytes table;
    table.push_back(type);
    PutBe16(table, uint16_t(int(body.size()) + 3 + lengthAdjust));
    table.insert(table.end(), body.begin(), body.end());
    table.resize(table.size() + 3, 0);  // the reader reads three bytes beyond the body
    return table;
}

// The leftmost pixel is the highest bit, and each row starts on a new byte. A nine-character row
// "#.......#" becomes 0x80 0x80.
Bytes MonochromeRows(const std::vector<std::string>& rows) {
    Bytes out;
    for (const std::string& row : rows) {
        size_t bytes = (row.size() + 7) / 8;
        size_t at = out.size();
        out.resize(at + bytes, 0);
        for (size_t x = 0; x < row.size(); ++x)
            if (row[x] == '#') out[at + x / 8] |= uint8_t(0x80 >> (x % 8));
    }
    return out;
}

Bytes BmpFile(const BmpShape& s) {
    // A negative height marks a top-down bitmap; the sign is kept in the header, but sizes need
    // the plain row count.
    uint32_t rows = uint32_t(s.height < 0 ? -s.height : s.height);
    // Rows are padded to a multiple of four bytes: width 3 at 24 bits is 72 bits, which gives (72
    // + 31) / 32 * 4 = 12 bytes.
    uint32_t stride = (uint32_t(s.width) * uint32_t(s.bitCount) + 31) / 32 * 4;
    uint32_t bitsSize = stride * rows;
    uint32_t bitsOffset = 14 + s.headerSize + s.tableEntries * 4;
    uint32_t fileSize = bitsOffset + bitsSize;
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    PutLe32(b, uint32_t(int64_t(fileSize) + s.fileSizeAdjust));
    PutLe32(b, 0);
    PutLe32(b, uint32_t(int64_t(bitsOffset) + s.bitsOffsetAdjust));
    PutLe32(b, s.headerSize);
    PutLe32(b, uint32_t(s.width));
    PutLe32(b, uint32_t(s.height));
    PutLe16(b, 1);
    PutLe16(b, uint16_t(s.bitCount));
    PutLe32(b, s.compression);
    PutLe32(b, bitsSize);
    PutLe32(b, 2835);
    PutLe32(b, 2835);
    PutLe32(b, s.coloursUsed);
    PutLe32(b, 0);
    // The fields above fill a 40-byte header. A larger headerSize is padded with zeros and a
    // smaller one loses its last fields, which keeps the colour table where bitsOffset assumes it.
    b.resize(14 + s.headerSize, 0);
    // The colours follow from the index, so entry 5 is 5, 10, 15, 0. Their number is independent
    // of coloursUsed in the header.
    for (uint32_t i = 0; i < s.tableEntries; ++i) {
        b.push_back(uint8_t(i));
        b.push_back(uint8_t(2 * i));
        b.push_back(uint8_t(3 * i));
        b.push_back(0);
    }
    b.resize(b.size() + bitsSize, s.fill);
    return b;
}

Bytes ColourPictureRecord(const Bytes& bmp) {
    Bytes r;
    PutTag(r, "data");
    PutLe32(r, uint32_t(bmp.size()));
    r.insert(r.end(), bmp.begin(), bmp.end());
    return r;
}

// Starts directly at the "fmt " chunk, the same form that WaveFileBody cuts out of a whole file.
// For 16-bit stereo, align is 4, and at 22050 Hz the average is 88200 bytes per second unless
// averageOverride is something other than UINT32_MAX. countAdjust changes only the stated size,
// not the samples.
Bytes WaveFmtData(uint16_t channels, uint32_t rate, uint16_t bits, const Bytes& samples, int64_t countAdjust,
                  uint32_t averageOverride) {
    Bytes b;
    PutTag(b, "fmt ");
    PutLe32(b, 16);
    PutLe16(b, 1);
    PutLe16(b, channels);
    PutLe32(b, rate);
    uint16_t align = uint16_t(channels * bits / 8);
    PutLe32(b, averageOverride != UINT32_MAX ? averageOverride : rate * align);
    PutLe16(b, align);
    PutLe16(b, bits);
    PutTag(b, "data");
    PutLe32(b, uint32_t(int64_t(samples.size()) + countAdjust));
    b.insert(b.end(), samples.begin(), samples.end());
    return b;
}

// Drops the 12 bytes of RIFF tag, size and WAVE tag. Input with nothing after them gives an empty
// result.
Bytes WaveFileBody(const Bytes& waveFile) {
    if (waveFile.size() <= 12) return {};
    return Bytes(waveFile.begin() + 12, waveFile.end());
}

// Digits above the fourth are dropped, so 12047 gives 0x2047. The value must not be negative,
// since the remainder would keep its sign.
uint16_t BcdWord(int v) {
    v %= 10000;
    return uint16_t(((v / 1000) << 12) | (((v / 100) % 10) << 8) | (((v / 10) % 10) << 4) | (v % 10));
}

// Uses three Bcd calls: two for the block's eight digits and one for the offset. Byte 4100 gives
// 0, 3, 4, and byte 0 gives three zeros to mean no position.
Script& Script::Position(uint32_t byte) {
    uint32_t block = byte / 2048u + 1, offset = byte % 2048u;
    if (byte == 0) block = 0;
    return Bcd(int(block / 10000)).Bcd(int(block % 10000)).Bcd(int(offset));
}

// In this and the following commands the closing code is the opening code plus 0x20, here 0x1F4D
// and 0x1F6D. The caption goes between the position and the closing code.
Script& Script::Picture(int w1, int x, int y, int w, int h, uint32_t position, const std::vector<uint16_t>& caption) {
    Word(0x1F4D).Bcd(w1).Word(0).Bcd(x).Bcd(y).Bcd(w).Bcd(h).Position(position);
    for (uint16_t c : caption) Word(c);
    return Word(0x1F6D);
}

// The variant is masked to its low byte so that it cannot spill into the kind: kind 2 with variant
// 5 gives 0x0205.
Script& Script::Effect(int kind, int variant, uint16_t w2, int tens) {
    return Word(0x1F38).Word(uint16_t((kind << 8) | (variant & 0xFF))).Word(w2).Word(0).Word(0).Bcd(tens).Word(0x1F58);
}

Script& Script::WaveSound(int w1, int delay, int x, int y, int w, int h, uint32_t normal, uint32_t pressed,
                          uint16_t formatWord, uint32_t start, uint32_t end) {
    Word(0x1F4E).Bcd(w1).Bcd(delay).Word(0).Bcd(x).Bcd(y).Bcd(w).Bcd(h).Position(normal).Position(pressed);
    return Word(formatWord).Position(start).Position(end).Word(0x1F6E);
}

// Shares its opening code and fields up to the two positions with WaveSound. Times are packed as
// minutes * 100 + seconds, so 3 minutes 25 seconds is passed as 325, and track 2 as 200.
Script& Script::CdSound(int w1, int delay, int x, int y, int w, int h, int track, int startMinute, int startSecond,
                        int lengthMinute, int lengthSecond) {
    Word(0x1F4E).Bcd(w1).Bcd(delay).Word(0).Bcd(x).Bcd(y).Bcd(w).Bcd(h).Position(0).Position(0);
    Bcd(track * 100).Bcd(startMinute * 100 + startSecond).Bcd(0).Bcd(lengthMinute * 100 + lengthSecond).Bcd(0).Word(0);
    return Word(0x1F6E);
}

Script& Script::AreaJump(int w1, int delay, int x, int y, int w, int h, uint32_t normal, uint32_t pressed,
                         uint32_t target) {
    Word(0x1F4F).Bcd(w1).Bcd(delay).Word(0).Bcd(x).Bcd(y).Bcd(w).Bcd(h).Position(normal).Position(pressed);
    return Position(target).Word(0x1F6F);
}

// Fills the three words that hold the target position in AreaJump with zero, zero and the book
// number, so both forms have the same length.
Script& Script::AreaJumpBook(int w1, int delay, int x, int y, int w, int h, int book) {
    Word(0x1F4F).Bcd(w1).Bcd(delay).Word(0).Bcd(x).Bcd(y).Bcd(w).Bcd(h).Position(0).Position(0);
    return Bcd(0).Bcd(0).Bcd(book).Word(0x1F6F);
}

Script& Script::Arithmetic(int w1, int w2, int c, int d, int f, int l) {
    return Word(0x1F36).Bcd(w1).Bcd(w2).Bcd(c).Bcd(d).Bcd(f).Bcd(l).Word(0x1F56);
}

Script& Script::Jump(int w1, uint32_t target, int w3) {
    return Word(0x1F37).Bcd(w1).Position(target).Bcd(w3).Word(0x1F57);
}

StreamBuilder::StreamBuilder(bool strm, int sceneCount, uint32_t width, uint32_t height)
    : strm_(strm), sceneCount_(sceneCount), width_(width), height_(height), controlCount_(uint32_t(sceneCount)) {
    // Must equal the bytes Build writes before the first scene: 12 for the file header, 136 for
    // "cntl", and 8 plus 8 per scene for "tabl". Two scenes start at 172.
    nextStart_ = strm ? 12u + 8u + 128u + 8u + 8u * uint32_t(sceneCount) : 12u;
}

// The reserved sizes are final, because the next scene's start is computed from them at once. The
// 34 bytes are the "next" chunk, 8 of header and 26 of record.
int StreamBuilder::AddScene(uint32_t scriptBytes, uint32_t resourceBytes, bool withNext) {
    Scene s;
    s.start = nextStart_;
    s.scriptBytes = scriptBytes;
    s.resourceBytes = resourceBytes;
    s.withNext = withNext;
    nextStart_ += 8 + scriptBytes + (withNext ? 34u : 0u) + resourceBytes;
    scenes_.push_back(std::move(s));
    return int(scenes_.size()) - 1;
}

// Returns the offset in the finished stream, which can go into a script before Build runs. Data is
// packed without alignment. Going over the reserve throws, since it would move the scenes that
// follow. The scene must be an index returned by AddScene.
uint32_t StreamBuilder::AddData(int scene, const Bytes& data) {
    Scene& s = scenes_[size_t(scene)];
    uint32_t at = s.start + 8 + s.scriptBytes + (s.withNext ? 34u : 0u) + uint32_t(s.resources.size());
    s.resources.insert(s.resources.end(), data.begin(), data.end());
    if (s.resources.size() > s.resourceBytes) throw std::length_error("scene resources overflow");
    return at;
}

// The returned offset is that of the "data" tag, eight bytes before the bitmap.
uint32_t StreamBuilder::AddPicture(int scene, const Bytes& bmp) { return AddData(scene, ColourPictureRecord(bmp)); }

void StreamBuilder::SetScript(int scene, const Script& script) { scenes_[size_t(scene)].script = script.words(); }

// Shows up in the output only for scenes added with withNext.
void StreamBuilder::SetNext(int scene, uint32_t position) { scenes_[size_t(scene)].next = position; }

// Changes only the values stored in "cntl"; the scene table and the layout still follow the count
// given to the constructor.
void StreamBuilder::SetControl(uint32_t sceneCount, uint32_t width, uint32_t height) {
    controlCount_ = sceneCount;
    width_ = width;
    height_ = height;
}

Bytes StreamBuilder::Build() const {
    Bytes b;
    PutTag(b, "WING");
    // Placeholder for the size, filled in once the whole stream is written.
    PutLe32(b, 0);
    PutTag(b, strm_ ? "strm" : "slct");
    if (strm_) {
        PutTag(b, "cntl");
        PutLe32(b, 128);
        Bytes body(128, 0);
        auto le = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) body[at + size_t(i)] = uint8_t(v >> (8 * i)); };
        le(8, controlCount_);
        le(12, width_);
        le(16, height_);
        body[20] = 0x00; body[21] = 0x01; body[22] = 0x23; body[23] = 0x45;  // BCD32 12345
        b.insert(b.end(), body.begin(), body.end());
        PutTag(b, "tabl");
        PutLe32(b, 8u * uint32_t(sceneCount_));
        // The table always has sceneCount_ rows, as the first start offset assumes. Rows for
        // scenes not yet added get offset 0.
        for (int i = 0; i < sceneCount_; ++i) {
            PutBe16(b, BcdWord(i + 1));
            PutBe16(b, BcdWord(0));
            PutLe32(b, i < int(scenes_.size()) ? scenes_[size_t(i)].start : 0);
        }
    }
    for (const Scene& s : scenes_) {
        // The stream already has this length, because the constructor and AddScene add up the same
        // chunks. A change to a chunk's size here needs the same change in those sums.
        b.resize(s.start, 0);
        PutTag(b, "scrp");
        PutLe32(b, s.scriptBytes);
        Bytes script(s.scriptBytes, 0);
        // Words that do not fit the reserved script size are left out, and a shorter script is
        // followed by zeros. With 5 bytes reserved, two words are written and the last byte stays
        // zero.
        for (size_t i = 0; i < s.script.size() && 2 * i + 1 < script.size(); ++i) {
            script[2 * i] = uint8_t(s.script[i] >> 8);
            script[2 * i + 1] = uint8_t(s.script[i]);
        }
        b.insert(b.end(), script.begin(), script.end());
        if (s.withNext) {
            PutTag(b, "next");
            PutLe32(b, 26);
            Bytes record(26, 0);
            // Zero means there is no next scene and leaves the position digits zero. Position 4100
            // fills bytes 4 to 9 with 00 00 00 03 00 04.
            uint32_t block = s.next == 0 ? 0 : s.next / 2048u + 1, offset = s.next % 2048u;
            if (s.next == 0) offset = 0;
            record[0] = 0x00; record[1] = 0x01;
            uint16_t hi = BcdWord(int(block / 10000)), lo = BcdWord(int(block % 10000)), off = BcdWord(int(offset));
            record[4] = uint8_t(hi >> 8); record[5] = uint8_t(hi);
            record[6] = uint8_t(lo >> 8); record[7] = uint8_t(lo);
            record[8] = uint8_t(off >> 8); record[9] = uint8_t(off);
            b.insert(b.end(), record.begin(), record.end());
        }
        b.insert(b.end(), s.resources.begin(), s.resources.end());
        // Fills the unused part of the resource reserve with zeros so that the next scene begins
        // at its promised start.
        b.resize(s.start + 8 + s.scriptBytes + (s.withNext ? 34u : 0u) + s.resourceBytes, 0);
    }
    // As in RIFF files, the size leaves out the first tag and the size field itself.
    uint32_t size = uint32_t(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + size_t(i)] = uint8_t(size >> (8 * i));
    return b;
}

}  // namespace mediawriter
