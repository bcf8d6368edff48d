// Writes ebzip files for tests, sound or with one thing wrong, so that each
// check of the reader can be shown on a few bytes.
#pragma once
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

struct EbzipMakerOptions {
    int level = 0;
    int mode = 1;
    bool storeAll = false;  // every slice kept plain, as when it does not shrink
};

inline void PutBigEndian(std::vector<uint8_t>& out, size_t at, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) out[at + i] = uint8_t(value >> (8 * (width - 1 - i)));
}

inline size_t EbzipIndexWidth(uint64_t size) {
    return size < (1u << 16) ? 2 : size < (1u << 24) ? 3 : size < (uint64_t(1) << 32) ? 4 : 5;
}

// Lays out an .ebz file from the bytes stored for each slice (index entries
// modulo their width, as ebzip writes them).
inline std::vector<uint8_t> AssembleEbzip(uint64_t originalSize, const std::vector<std::vector<uint8_t>>& stored,
                                          EbzipMakerOptions options = {}) {
    const size_t width = EbzipIndexWidth(originalSize);
    std::vector<uint8_t> out(22 + (stored.size() + 1) * width);
    const uint8_t magic[] = {'E', 'B', 'Z', 'i', 'p'};
    for (size_t i = 0; i < 5; ++i) out[i] = magic[i];
    out[5] = uint8_t((options.mode << 4) | options.level);
    PutBigEndian(out, 8, originalSize, 6);
    PutBigEndian(out, 18, 1700000000, 4);
    const uint64_t turn = uint64_t(1) << (8 * width);
    for (size_t s = 0; s < stored.size(); ++s) {
        PutBigEndian(out, 22 + s * width, out.size() % turn, width);
        out.insert(out.end(), stored[s].begin(), stored[s].end());
    }
    PutBigEndian(out, 22 + stored.size() * width, out.size() % turn, width);
    return out;
}

// One slice's bytes (`size` of them, zero padded) as zlib compresses them.
inline std::vector<uint8_t> DeflateSlice(const uint8_t* bytes, size_t take, size_t size) {
    std::vector<uint8_t> slice(size, 0);
    std::copy(bytes, bytes + take, slice.begin());
    std::vector<uint8_t> packed(compressBound(uLong(size)));
    uLongf packedSize = uLongf(packed.size());
    compress2(packed.data(), &packedSize, slice.data(), uLong(size), Z_BEST_COMPRESSION);
    packed.resize(packedSize);
    return packed;
}

// The .ebz form of `original`: slices that do not shrink are kept plain.
inline std::vector<uint8_t> MakeEbzip(const std::vector<uint8_t>& original, EbzipMakerOptions options = {}) {
    const size_t sliceBytes = size_t(2048) << options.level;
    std::vector<std::vector<uint8_t>> stored;
    for (size_t at = 0; at < original.size(); at += sliceBytes) {
        size_t take = std::min(sliceBytes, original.size() - at);
        std::vector<uint8_t> packed = DeflateSlice(original.data() + at, take, sliceBytes);
        if (options.storeAll || packed.size() >= sliceBytes) {
            packed.assign(sliceBytes, 0);
            std::copy(original.begin() + long(at), original.begin() + long(at + take), packed.begin());
        }
        stored.push_back(std::move(packed));
    }
    std::vector<uint8_t> out = AssembleEbzip(original.size(), stored, options);
    PutBigEndian(out, 14, adler32(adler32(0, nullptr, 0), original.data(), uInt(original.size())), 4);
    return out;
}
