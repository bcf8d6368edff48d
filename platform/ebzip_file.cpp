#include "platform/ebzip_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint8_t kMagic[] = {'E', 'B', 'Z', 'i', 'p'};
constexpr size_t kModeLevelOffset = 5;
constexpr size_t kSizeOffset = 8;
constexpr size_t kSizeBytes = 6;
constexpr size_t kAdlerOffset = 14;
constexpr size_t kModifiedOffset = 18;
// The header: magic, mode and level, 2 reserved bytes, then the fields.
static_assert(sizeof kMagic == kModeLevelOffset && kSizeOffset == kModeLevelOffset + 1 + 2);
static_assert(kAdlerOffset == kSizeOffset + kSizeBytes && kModifiedOffset == kAdlerOffset + 4 &&
              kEbzipHeaderBytes == kModifiedOffset + 4);
constexpr uint8_t kModeBelow4G = 1;
constexpr uint8_t kModeLarge = 2;
constexpr uint32_t kLevel0SliceBytes = 2048;
constexpr uint32_t kBlockBytes = 2048;  // the block unit of faults
// A 5-byte index addresses no more.
constexpr uint64_t kMaxFileSize = (uint64_t(1) << 40) - 1;
// At most 64 MB of index in memory: 16 GB of book at level 0.
constexpr uint64_t kMaxSlices = uint64_t(1) << 23;
// Inflated slices kept per file, like the block cache of plain files.
constexpr size_t kCacheBytes = size_t(8) << 20;
constexpr size_t kMinCacheSlices = 4;
// Compressed files whose index and slices stay known between opens.
constexpr size_t kMaxKeptFiles = 16;

EbzipSliceObserver g_observer = nullptr;

uint64_t DecodeBigEndian(const uint8_t* bytes, size_t width) {
    uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) value = (value << 8) | bytes[i];
    return value;
}

// Index entries are as wide as the original size needs.
size_t IndexWidth(uint64_t fileSize) {
    if (fileSize < (uint64_t(1) << 16)) return 2;
    if (fileSize < (uint64_t(1) << 24)) return 3;
    if (fileSize < (uint64_t(1) << 32)) return 4;
    return 5;
}

class Inflater {
public:
    Inflater() { ready_ = inflateInit(&stream_) == Z_OK; }
    ~Inflater() {
        if (ready_) inflateEnd(&stream_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    bool Ready() const { return ready_; }
    // True when `in` is one zlib stream of exactly `outSize` bytes.
    bool InflateExactly(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize) {
        if (!ready_ || inflateReset(&stream_) != Z_OK) return false;
        stream_.next_in = const_cast<Bytef*>(in);
        stream_.avail_in = uInt(inSize);
        stream_.next_out = out;
        stream_.avail_out = uInt(outSize);
        return inflate(&stream_, Z_FINISH) == Z_STREAM_END && stream_.avail_out == 0;
    }

private:
    z_stream stream_{};
    bool ready_ = false;
};

// The least recently used slices of one file, up to a fixed count.
class SliceCache {
public:
    SliceCache(size_t capacity, size_t sliceBytes) : capacity_(capacity), sliceBytes_(sliceBytes) {}

    const uint8_t* Find(uint64_t slice) {
        auto found = where_.find(slice);
        if (found == where_.end()) return nullptr;
        MoveToFront(found->second);
        return slots_[found->second].bytes.get();
    }
    // A slot for `slice`, the oldest one giving way; null when no memory.
    uint8_t* Claim(uint64_t slice) {
        uint32_t slot;
        if (slots_.size() < capacity_) {
            std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[sliceBytes_]);
            if (!bytes) return nullptr;
            slot = uint32_t(slots_.size());
            slots_.push_back(Slot{slice, std::move(bytes), kNone, kNone});
        } else {
            slot = oldest_;
            Unlink(slot);
            where_.erase(slots_[slot].slice);
            slots_[slot].slice = slice;
        }
        where_[slice] = slot;
        LinkFront(slot);
        return slots_[slot].bytes.get();
    }
    // Forgets a claimed slice whose bytes could not be made.
    void Drop(uint64_t slice) {
        auto found = where_.find(slice);
        if (found == where_.end()) return;
        uint32_t slot = found->second;
        where_.erase(found);
        // The slot stays allocated as the next to be reused.
        Unlink(slot);
        slots_[slot].slice = kNoSlice;
        LinkBack(slot);
    }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr uint64_t kNoSlice = UINT64_MAX;
    struct Slot {
        uint64_t slice;
        std::unique_ptr<uint8_t[]> bytes;
        uint32_t newer, older;
    };
    void Unlink(uint32_t slot) {
        Slot& s = slots_[slot];
        if (s.newer != kNone) slots_[s.newer].older = s.older;
        else newest_ = s.older;
        if (s.older != kNone) slots_[s.older].newer = s.newer;
        else oldest_ = s.newer;
        s.newer = s.older = kNone;
    }
    void LinkFront(uint32_t slot) {
        Slot& s = slots_[slot];
        s.newer = kNone;
        s.older = newest_;
        if (newest_ != kNone) slots_[newest_].newer = slot;
        newest_ = slot;
        if (oldest_ == kNone) oldest_ = slot;
    }
    void LinkBack(uint32_t slot) {
        Slot& s = slots_[slot];
        s.older = kNone;
        s.newer = oldest_;
        if (oldest_ != kNone) slots_[oldest_].older = slot;
        oldest_ = slot;
        if (newest_ == kNone) newest_ = slot;
    }
    void MoveToFront(uint32_t slot) {
        if (slot == newest_) return;
        Unlink(slot);
        LinkFront(slot);
    }

    size_t capacity_;
    size_t sliceBytes_;
    std::vector<Slot> slots_;
    std::unordered_map<uint64_t, uint32_t> where_;
    uint32_t newest_ = kNone, oldest_ = kNone;
};

// What is known of one compressed file: its header, where each slice lies,
// and the slices inflated so far. Shared by the sources open on it.
struct EbzipFile {
    std::string name;
    uint64_t rawVersion = 0;
    uint64_t rawSize = 0;
    EbzipHeader header;
    uint32_t sliceBytes = 0;
    std::vector<uint64_t> starts;  // per slice, then the end
    std::unique_ptr<SliceCache> cache;
    Inflater inflater;
    std::vector<uint8_t> compressed;  // one slice as stored

    uint64_t SliceCount() const { return starts.empty() ? 0 : starts.size() - 1; }
    uint32_t BlockOf(uint64_t slice) const {
        uint64_t block = slice * sliceBytes / kBlockBytes + 1;
        return block > UINT32_MAX ? UINT32_MAX : uint32_t(block);
    }

    // The slice's uncompressed bytes (sliceBytes of them), from the cache or
    // read and inflated now; null with the fault when the slice is damaged.
    const uint8_t* Slice(FileSource& raw, uint64_t slice, BookFault* fault) {
        if (const uint8_t* cached = cache->Find(slice)) return cached;
        const uint64_t start = starts[slice];
        const size_t length = size_t(starts[slice + 1] - start);
        if (!raw.Seek(start) || raw.Read(compressed.data(), length) != length) {
            NoteFault(fault, FaultKind::kTruncated, name, BlockOf(slice));
            return nullptr;
        }
        uint8_t* out = cache->Claim(slice);
        if (!out) {
            NoteFault(fault, FaultKind::kNoMemory, name, BlockOf(slice));
            return nullptr;
        }
        // A slice that did not shrink is kept as it was.
        bool made = true;
        if (length == sliceBytes) std::memcpy(out, compressed.data(), length);
        else made = inflater.InflateExactly(compressed.data(), length, out, sliceBytes);
        if (!made) {
            cache->Drop(slice);
            NoteFault(fault, inflater.Ready() ? FaultKind::kBadCompressedData : FaultKind::kNoMemory, name,
                      BlockOf(slice));
            return nullptr;
        }
        if (g_observer) g_observer(name, slice);
        return out;
    }
};

// Reads the header and the slice index of `raw`; null with the fault when
// they are damaged. Nothing is allocated for a size the file cannot back.
std::shared_ptr<EbzipFile> LoadEbzipFile(FileSource& raw, const std::string& name, BookFault* fault) {
    const uint64_t rawSize = raw.Size();
    uint8_t headerBytes[kEbzipHeaderBytes];
    if (!raw.Seek(0) || raw.Read(headerBytes, sizeof headerBytes) != sizeof headerBytes) {
        NoteFault(fault, FaultKind::kTruncated, name);
        return nullptr;
    }
    EbzipHeader header;
    FaultKind kind = FaultKind::kNone;
    if (!DecodeEbzipHeader(headerBytes, &header, &kind)) {
        NoteFault(fault, kind, name);
        return nullptr;
    }
    const uint32_t sliceBytes = kLevel0SliceBytes << header.level;
    const uint64_t slices = (header.fileSize + sliceBytes - 1) / sliceBytes;
    if (slices > kMaxSlices) {
        NoteFault(fault, FaultKind::kTooLarge, name);
        return nullptr;
    }
    // Every slice has an index entry and at least one byte of data.
    const size_t width = IndexWidth(header.fileSize);
    const uint64_t indexBytes = (slices + 1) * width;
    const uint64_t dataStart = kEbzipHeaderBytes + indexBytes;
    if (dataStart + slices > rawSize) {
        NoteFault(fault, FaultKind::kTruncated, name);
        return nullptr;
    }

    auto file = std::make_shared<EbzipFile>();
    std::vector<uint8_t> index;
    try {
        index.resize(size_t(indexBytes));
        file->starts.resize(size_t(slices + 1));
        file->compressed.resize(sliceBytes);
    } catch (const std::bad_alloc&) {
        NoteFault(fault, FaultKind::kNoMemory, name);
        return nullptr;
    }
    if (raw.Read(index.data(), index.size()) != index.size()) {
        NoteFault(fault, FaultKind::kTruncated, name);
        return nullptr;
    }
    // Entries are positions modulo 2^(8 * width); slice lengths run from 1
    // to the slice size, so a difference of 0 can only be a whole turn (a
    // plain 64 KB slice under a 2-byte index).
    const uint64_t turn = uint64_t(1) << (8 * width);
    uint64_t previous = DecodeBigEndian(index.data(), width);
    if (previous != dataStart) {
        NoteFault(fault, FaultKind::kBadHeader, name);
        return nullptr;
    }
    uint64_t position = dataStart;
    file->starts[0] = position;
    for (uint64_t i = 1; i <= slices; ++i) {
        uint64_t entry = DecodeBigEndian(index.data() + i * width, width);
        uint64_t length = (entry - previous) & (turn - 1);
        if (length == 0) length = turn;
        if (length > sliceBytes) {
            NoteFault(fault, FaultKind::kBadHeader, name, file->BlockOf(i - 1));
            return nullptr;
        }
        position += length;
        if (position > rawSize) {
            NoteFault(fault, FaultKind::kOutOfRange, name, file->BlockOf(i - 1));
            return nullptr;
        }
        file->starts[size_t(i)] = position;
        previous = entry;
    }
    file->name = name;
    file->rawVersion = raw.Version();
    file->rawSize = rawSize;
    file->header = header;
    file->sliceBytes = sliceBytes;
    size_t capacity = std::max(kMinCacheSlices, kCacheBytes / sliceBytes);
    if (slices < capacity) capacity = size_t(std::max<uint64_t>(slices, 1));
    file->cache = std::make_unique<SliceCache>(capacity, sliceBytes);
    return file;
}

class EbzipFileSource : public FileSource {
public:
    EbzipFileSource(std::shared_ptr<EbzipFile> file, std::unique_ptr<FileSource> raw)
        : file_(std::move(file)), raw_(std::move(raw)) {}

    size_t Read(void* buffer, size_t n) override {
        const uint64_t size = file_->header.fileSize;
        const uint32_t sliceBytes = file_->sliceBytes;
        auto* out = static_cast<uint8_t*>(buffer);
        size_t total = 0;
        while (total < n && position_ < size) {
            const uint64_t slice = position_ / sliceBytes;
            const size_t offset = size_t(position_ % sliceBytes);
            const uint8_t* bytes = file_->Slice(*raw_, slice, &fault_);
            if (!bytes) break;
            size_t take = std::min<uint64_t>({n - total, uint64_t(sliceBytes - offset), size - position_});
            std::memcpy(out + total, bytes + offset, take);
            total += take;
            position_ += take;
        }
        return total;
    }
    // Like a plain file on disc: any position can be sought, reads past the
    // end give nothing.
    bool Seek(uint64_t position) override {
        if (position > uint64_t(std::numeric_limits<int64_t>::max())) return false;
        position_ = position;
        return true;
    }
    uint64_t Tell() const override { return position_; }
    uint64_t Size() const override { return file_->header.fileSize; }
    uint64_t Version() const override { return file_->rawVersion; }
    bool IsCompressed() const override { return true; }
    const BookFault* ReadFault() const override { return fault_ ? &fault_ : nullptr; }

private:
    std::shared_ptr<EbzipFile> file_;
    std::unique_ptr<FileSource> raw_;
    uint64_t position_ = 0;
    BookFault fault_;
};

// The compressed files opened lately, by file system and program path, and
// the paths found compressed (tried under their .ebz name first).
struct KeptFile {
    std::shared_ptr<EbzipFile> file;
    uint64_t lastUse = 0;
};
struct KeptKey {
    const FileSystem* fileSystem;
    std::string path;
    bool operator==(const KeptKey& other) const = default;
};
struct KeptKeyHash {
    size_t operator()(const KeptKey& key) const {
        return std::hash<std::string>()(key.path) ^ std::hash<const void*>()(key.fileSystem);
    }
};
class KeptFiles {
public:
    std::shared_ptr<EbzipFile> Find(const KeptKey& key, const FileSource& raw) {
        auto found = files_.find(key);
        if (found == files_.end()) return nullptr;
        const EbzipFile& file = *found->second.file;
        if (file.rawVersion == 0 || file.rawVersion != raw.Version() || file.rawSize != raw.Size()) {
            files_.erase(found);
            return nullptr;
        }
        found->second.lastUse = ++uses_;
        return found->second.file;
    }
    void Keep(const KeptKey& key, std::shared_ptr<EbzipFile> file) {
        if (file->rawVersion == 0) return;
        if (files_.size() >= kMaxKeptFiles && !files_.count(key)) {
            auto oldest = std::min_element(files_.begin(), files_.end(),
                                           [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
            files_.erase(oldest);
        }
        files_[key] = KeptFile{std::move(file), ++uses_};
    }
    bool Has(const KeptKey& key) const { return files_.count(key) != 0; }
    void Forget(const KeptKey& key) { files_.erase(key); }

private:
    std::unordered_map<KeptKey, KeptFile, KeptKeyHash> files_;
    uint64_t uses_ = 0;
};

KeptFiles& Kept() {
    static KeptFiles kept;
    return kept;
}

}  // namespace

int DecodeEbzipHeader(const uint8_t (&bytes)[kEbzipHeaderBytes], EbzipHeader* header, FaultKind* kind) {
    *kind = FaultKind::kNone;
    if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
        *kind = FaultKind::kBadHeader;
        return 0;
    }
    EbzipHeader h;
    h.mode = bytes[kModeLevelOffset] >> 4;
    h.level = bytes[kModeLevelOffset] & 0x0F;
    h.fileSize = DecodeBigEndian(bytes + kSizeOffset, kSizeBytes);
    h.adler32 = uint32_t(DecodeBigEndian(bytes + kAdlerOffset, 4));
    h.modified = uint32_t(DecodeBigEndian(bytes + kModifiedOffset, 4));
    const bool modeFits = h.mode == kModeLarge || (h.mode == kModeBelow4G && h.fileSize <= UINT32_MAX);
    if (!modeFits || h.level > kEbzipMaxLevel) {
        *kind = FaultKind::kBadHeader;
        return 0;
    }
    if (h.fileSize > kMaxFileSize) {
        *kind = FaultKind::kTooLarge;
        return 0;
    }
    *header = h;
    return 1;
}

std::unique_ptr<FileSource> OpenEbzipSource(std::unique_ptr<FileSource> raw, const std::string& name,
                                            BookFault* fault) {
    if (!raw) return nullptr;
    std::shared_ptr<EbzipFile> file = LoadEbzipFile(*raw, name, fault);
    if (!file) return nullptr;
    file->rawVersion = 0;  // not shared
    return std::make_unique<EbzipFileSource>(std::move(file), std::move(raw));
}

std::unique_ptr<FileSource> OpenBookSource(FileSystem& fileSystem, const std::string& path, BookFault* fault) {
    if (path.empty()) {
        NoteFault(fault, FaultKind::kCannotOpen, path);
        return nullptr;
    }
    const std::string compressedPath = path + kEbzipSuffix;
    KeptKey key{&fileSystem, path};
    auto openCompressed = [&](std::unique_ptr<FileSource> raw) -> std::unique_ptr<FileSource> {
        std::shared_ptr<EbzipFile> file = Kept().Find(key, *raw);
        if (!file) {
            file = LoadEbzipFile(*raw, compressedPath, fault);
            if (!file) {
                Kept().Forget(key);
                return nullptr;
            }
            Kept().Keep(key, file);
        }
        return std::make_unique<EbzipFileSource>(std::move(file), std::move(raw));
    };
    // A path found compressed before is looked for under that name first.
    if (Kept().Has(key)) {
        if (auto raw = fileSystem.OpenRead(compressedPath)) return openCompressed(std::move(raw));
        Kept().Forget(key);
    }
    if (auto plain = fileSystem.OpenRead(path)) return plain;
    if (auto raw = fileSystem.OpenRead(compressedPath)) return openCompressed(std::move(raw));
    NoteFault(fault, FaultKind::kCannotOpen, path);
    return nullptr;
}

void SetEbzipSliceObserver(EbzipSliceObserver observer) { g_observer = observer; }
