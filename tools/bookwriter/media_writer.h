// Test-fixture writer for multimedia data: picture tables, monochrome rows,
// BMP pictures, wave sounds, stream files and a small script assembler.
// Everything is produced as plain bytes; positions are (block, offset) pairs
// of 2048-byte blocks numbered from 1.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace mediawriter {

using Bytes = std::vector<uint8_t>;

struct BlockPosition {
    uint32_t block = 0;
    uint16_t offset = 0;
    uint32_t Byte() const { return block == 0 ? 0 : (block - 1) * 2048u + offset; }
};
BlockPosition PositionOfByte(uint32_t byte);

// A file assembled from pieces placed at chosen or appended positions.
class BlockFile {
public:
    // Places bytes at a byte position, growing the file with zeros.
    BlockPosition PutAt(uint32_t byte, const Bytes& bytes);
    // Appends bytes at the next free byte (optionally at the next block start).
    BlockPosition Append(const Bytes& bytes, bool blockAligned = false);
    const Bytes& bytes() const { return bytes_; }
    Bytes& mutableBytes() { return bytes_; }

private:
    Bytes bytes_;
};

// ---- Pictures -------------------------------------------------------------------

struct TableEntry {
    uint16_t number = 0;
    uint8_t byte4 = 0;  // type 2: storage format bits (0 = plain rows, else BMP)
    uint8_t byte5 = 0;  // type 1: bit 0 refuses the picture; type 2: bits 0-2 must be 0 for rows
};
// Type byte, big-endian length (counted from the type byte), body. Type 2
// puts 13 header bytes before its 16-byte entries; type 1 has 12-byte entries.
// `lengthAdjust` is added to the stored length (to craft broken tables).
Bytes PictureTable(uint8_t type, const std::vector<TableEntry>& entries, int lengthAdjust = 0);

// Rows of ceil(width / 8) bytes from strings of '#' (inked) and '.' (white).
Bytes MonochromeRows(const std::vector<std::string>& rows);

struct BmpSpec {
    int width = 1;
    int height = 1;             // negative: top-down rows
    int bitCount = 8;
    uint32_t coloursUsed = 0;   // biClrUsed as stored
    uint32_t tableEntries = 0;  // colour-table entries written (each B, G, R, 0)
    uint32_t compression = 0;
    uint8_t fill = 0;           // every pixel byte
    int64_t bitsOffsetAdjust = 0;  // added to the file header's bits offset
    int64_t fileSizeAdjust = 0;    // added to the stored file size
    uint32_t headerSize = 40;
};
// A whole BMP file; colour-table entry i is (blue i, green 2i, red 3i) mod 256.
Bytes BmpFile(const BmpSpec& spec);
// What a book stores at a colour picture's position: 8 bytes ("data" and the
// little-endian length), then the BMP file.
Bytes ColourPictureRecord(const Bytes& bmp);

// ---- Sounds ---------------------------------------------------------------------

// A "fmt " chunk (16-byte PCM format) followed by a "data" chunk with the samples.
Bytes WaveFmtData(uint16_t channels, uint32_t samplesPerSecond, uint16_t bitsPerSample, const Bytes& samples,
                  int64_t countAdjust = 0, uint32_t averageOverride = UINT32_MAX);
// A RIFF WAVE file's contents after its 12-byte header ("fmt " onwards).
Bytes WaveFileBody(const Bytes& waveFile);

}  // namespace mediawriter
