#include "tools/bookwriter/media_writer.h"

#include <algorithm>
#include <cstring>

namespace mediawriter {
namespace {

void PutLe16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void PutLe32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void PutBe16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void PutTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

}  // namespace

BlockPosition PositionOfByte(uint32_t byte) {
    return BlockPosition{byte / 2048u + 1, uint16_t(byte % 2048u)};
}

BlockPosition BlockFile::PutAt(uint32_t byte, const Bytes& bytes) {
    if (bytes_.size() < byte + bytes.size()) bytes_.resize(byte + bytes.size(), 0);
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + byte);
    return PositionOfByte(byte);
}

BlockPosition BlockFile::Append(const Bytes& bytes, bool blockAligned) {
    uint32_t at = uint32_t(bytes_.size());
    if (blockAligned) at = (at + 2047u) / 2048u * 2048u;
    return PutAt(at, bytes);
}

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

Bytes BmpFile(const BmpSpec& s) {
    uint32_t rows = uint32_t(s.height < 0 ? -s.height : s.height);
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
    b.resize(14 + s.headerSize, 0);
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

Bytes WaveFileBody(const Bytes& waveFile) {
    if (waveFile.size() <= 12) return {};
    return Bytes(waveFile.begin() + 12, waveFile.end());
}

}  // namespace mediawriter
