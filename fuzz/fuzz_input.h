// Taking a fuzzer's input apart: bytes and numbers from the front, and
// tagged chunks (a tag byte, a 3-byte big-endian length, that many bytes;
// the last one cut at the end of the input). Whatever is missing reads as 0.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Empty() const { return at_ >= size_; }
    size_t Remaining() const { return size_ - at_; }

    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t U16() {
        const uint16_t high = Byte();
        return uint16_t((high << 8) | Byte());
    }
    uint32_t U32() {
        const uint32_t high = U16();
        return (high << 16) | U16();
    }
    // At most n bytes.
    std::vector<uint8_t> Bytes(size_t n) {
        if (n > Remaining()) n = Remaining();
        std::vector<uint8_t> out(data_ + at_, data_ + at_ + n);
        at_ += n;
        return out;
    }
    std::vector<uint8_t> Rest() { return Bytes(Remaining()); }

    struct Chunk {
        uint8_t tag = 0;
        std::vector<uint8_t> bytes;
    };
    // The next chunk; false when the input is used up.
    bool NextChunk(Chunk* chunk) {
        if (Empty()) return false;
        chunk->tag = Byte();
        size_t length = size_t(Byte()) << 16;
        length |= size_t(U16());
        chunk->bytes = Bytes(length);
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// The lines of a text (Shift JIS bytes), at most maxLines, each at most
// maxBytes long; empty lines are kept.
inline std::vector<std::string> FuzzLines(const std::vector<uint8_t>& bytes, size_t maxLines, size_t maxBytes) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i <= bytes.size() && lines.size() < maxLines; ++i) {
        if (i == bytes.size() || bytes[i] == '\n') {
            if (i < bytes.size() || !line.empty()) lines.push_back(line);
            line.clear();
        } else if (bytes[i] != 0 && line.size() < maxBytes) {
            line.push_back(char(bytes[i]));
        }
    }
    return lines;
}
