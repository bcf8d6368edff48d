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

struct BmpShape {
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
Bytes BmpFile(const BmpShape& shape);
// What a book stores at a colour picture's position: 8 bytes ("data" and the
// little-endian length), then the BMP file.
Bytes ColourPictureRecord(const Bytes& bmp);

// ---- Sounds ---------------------------------------------------------------------

// A "fmt " chunk (16-byte PCM format) followed by a "data" chunk with the samples.
Bytes WaveFmtData(uint16_t channels, uint32_t samplesPerSecond, uint16_t bitsPerSample, const Bytes& samples,
                  int64_t countAdjust = 0, uint32_t averageOverride = UINT32_MAX);
// A RIFF WAVE file's contents after its 12-byte header ("fmt " onwards).
Bytes WaveFileBody(const Bytes& waveFile);

// ---- Stream scripts -----------------------------------------------------------

// A four-digit value as a binary-coded decimal word.
uint16_t BcdWord(int value);

// Assembles a scene script: every call appends one code with its operands
// (positions are stream byte positions, written as three BCD words).
class Script {
public:
    Script& Word(uint16_t w) { words_.push_back(w); return *this; }
    Script& Bcd(int v) { return Word(BcdWord(v)); }
    Script& Position(uint32_t byte);  // 0: block 0 ("none")
    Script& TimedCue(int endBehaviour) { return Word(0x1F4C).Bcd(endBehaviour); }
    Script& EndTimedCue() { return Word(0x1F6C); }
    Script& ImmediateCue() { return Word(0x1F35); }
    Script& EndImmediateCue() { return Word(0x1F55); }
    // 0x1F4D w1 w2 x y w h position, caption (JIS X 0208 codes), 0x1F6D
    Script& Picture(int w1, int x, int y, int w, int h, uint32_t position, const std::vector<uint16_t>& caption = {});
    // 0x1F38 w1 w2 0 0 w5 0x1F58: kind in the high byte of w1, variant in its low byte
    Script& Effect(int kind, int variant, uint16_t w2, int tens);
    // 0x1F4E wave: format word and start/end positions
    Script& WaveSound(int w1, int delay, int x, int y, int w, int h, uint32_t normal, uint32_t pressed,
                      uint16_t formatWord, uint32_t start, uint32_t end);
    // 0x1F4E with hundreds digit 0 in w1: CD audio t s f l m
    Script& CdSound(int w1, int delay, int x, int y, int w, int h, int track, int startMinute, int startSecond,
                    int lengthMinute, int lengthSecond);
    // 0x1F4F ... target
    Script& AreaJump(int w1, int delay, int x, int y, int w, int h, uint32_t normal, uint32_t pressed, uint32_t target);
    // 0x1F4F with a raw target (block, offset) for selection streams (the offset is the book number)
    Script& AreaJumpBook(int w1, int delay, int x, int y, int w, int h, int book);
    // 0x1F36 w1 w2 c d f l 0x1F56
    Script& Arithmetic(int w1, int w2, int c = 0, int d = 0, int f = 0, int l = 0);
    // 0x1F37 w1 position w3 0x1F57
    Script& Jump(int w1, uint32_t target, int w3);
    const std::vector<uint16_t>& words() const { return words_; }
    size_t size() const { return words_.size(); }

private:
    std::vector<uint16_t> words_;
};

// Lays out a stream file: "WING", the kind, for "strm" the control and the
// scene table, then the scenes. Every scene has a fixed script area (padded
// with zero words, which the reader drops) and a fixed resource area, so the
// positions of everything are known before the scripts are written.
class StreamBuilder {
public:
    StreamBuilder(bool strm, int sceneCount, uint32_t width = 320, uint32_t height = 240);
    // Adds the next scene; returns its index.
    int AddScene(uint32_t scriptBytes = 512, uint32_t resourceBytes = 8192, bool withNext = true);
    uint32_t SceneStart(int scene) const { return scenes_[size_t(scene)].start; }
    // Stream position of script word `index` of the scene.
    uint32_t WordPosition(int scene, size_t index) const { return SceneStart(scene) + 8 + uint32_t(2 * index); }
    // A picture (8 skipped bytes, then the BMP file) in the scene's resources.
    uint32_t AddPicture(int scene, const Bytes& bmp);
    // Raw bytes in the resources; returns their position (the end is position + size).
    uint32_t AddData(int scene, const Bytes& data);
    void SetScript(int scene, const Script& script);
    // The next record's position (0: block 0).
    void SetNext(int scene, uint32_t position);
    // Overrides the control body's scene count, width and height (broken files).
    void SetControl(uint32_t sceneCount, uint32_t width, uint32_t height);
    Bytes Build() const;

private:
    struct Scene {
        uint32_t start = 0, scriptBytes = 0, resourceBytes = 0, used = 0;
        bool withNext = true;
        uint32_t next = 0;
        std::vector<uint16_t> script;
        Bytes resources;
    };
    bool strm_;
    int sceneCount_;
    uint32_t width_, height_, controlCount_;
    uint32_t nextStart_;
    std::vector<Scene> scenes_;
};

}  // namespace mediawriter
