/*
 * Reads stream files: OpenStreamFile checks the header and fills in the view size and the scene
 * table, and LoadScene then reads the scene that holds a given position. A loaded scene consists
 * of raw script words plus an optional record naming the scene that follows; the caller compiles
 * the words into cues. A "strm" file takes its scenes from a table, while a "slct" file is one
 * scene at a fixed offset. Failures are reported as 0.
 */
#include "media/stream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "book/book.h"
#include "media/media_bytes.h"

namespace {

constexpr size_t kChunkHeader = 8;
constexpr size_t kTableEntrySize = 8;
constexpr size_t kNextRecordSize = 26;
constexpr size_t kDefaultSceneCapacity = 4096;

// Joins two groups of four decimal digits: groups 12 and 3456 give 123456.
uint32_t Bcd32(const uint8_t* b) { return uint32_t(DecodeBcd4(b)) * 10000u + uint32_t(DecodeBcd4(b + 2)); }

// Moves the file on by 8 bytes even when the tag differs. The caller gets the whole header, but
// only its first four bytes are checked.
bool ReadTag(BookFile& file, const char* tag, uint8_t header[8]) {
    return ReadExact(file, header, 8) && std::memcmp(header, tag, 4) == 0;
}

}  // namespace

const char* StreamOpName(StreamOp op) {
    // Indexed by the numeric value of the op, so the names must stay in the order of the
    // enumeration.
    static const char* const names[] = {
        "None", "ShowPicture", "KeepPicture", "DissolvePicture", "WipePicture", "RevealPicture",
        "PushPicture", "SlidePicture", "MosaicPicture", "BlockPicture", "FillWindow", "FadeToBlack",
        "InstallPalette", "SetStreamTitle", "PlayStreamSound", "QueueNextSounds", "NextCue",
        "ReadAheadScene", "JumpTo", "CallTo", "ReturnFrom", "CloseStream", "VarAdd", "VarSub",
        "VarMul", "VarDiv", "VarSet", "VarRandom",
    };
    size_t i = size_t(op);
    return i < sizeof names / sizeof names[0] ? names[i] : "?";
}

uint32_t StreamSound::LengthMs() const {
    if (kind == 1) return (uint32_t(lengthMinute) * 60 + lengthSecond) * 1000u;
    if (format.averageBytesPerSecond == 0) return 0;
    // 88200 bytes at 44100 bytes per second give 2000 ms; the 64-bit product keeps long sounds
    // from overflowing.
    return uint32_t(uint64_t(sampleBytes) * 1000 / format.averageBytesPerSecond);
}

// Makes a compiled cue playable from its beginning. A current of -1 means no event has been
// reached, and a soundCursor of -1 means its sounds are not queued yet. The states of the
// clickable areas are left alone.
void ResetCue(StreamCue* cue) {
    for (StreamEvent& e : cue->sequential) {
        e.elapsed = 0;
        e.done = false;
        e.shown = 0;
        e.started = false;
    }
    for (StreamEvent& e : cue->timed) {
        e.elapsed = 0;
        e.done = false;
        e.shown = 0;
        e.started = false;
    }
    cue->current = -1;
    cue->fired = 0;
    cue->soundCursor = -1;
    cue->nextSoundsQueued = false;
}

// The raw buffer is kept, so that the next load can reuse its memory.
void ResetScene(StreamScene* scene) {
    scene->cues.clear();
    scene->currentCue = -1;
    scene->pictures.clear();
    scene->sounds.clear();
    scene->captions.clear();
    scene->palettes.clear();
    scene->script.clear();
    scene->hasNext = false;
    scene->next = NextRecord{};
    scene->loaded = false;
    scene->tableIndex = -1;
    scene->position = 0;
    scene->size = 0;
}

int CueContaining(const StreamScene& scene, uint32_t p) {
    if (scene.cues.empty()) return -1;
    for (size_t i = 0; i < scene.cues.size(); ++i)
        if (scene.cues[i].Contains(p)) return int(i);
    // A position outside all cues falls back to the first one; -1 is reserved for a scene without
    // cues.
    return 0;
}

int IsSelectionSubbook(const Subbook* subbook) {
    if (!subbook || !subbook->root || !subbook->catalog) return 0;
    // The last decimal digit is a position in the catalog list, counted from 1: a value of 23
    // selects the third entry. A digit of 0 selects none.
    int d = subbook->root->bcdField1 % 10;
    if (d <= 0) return 0;
    int i = 1;
    for (const CatalogEntry* e = subbook->root->entries; e; e = e->next, ++i)
        if (i == d) return e == subbook->catalog ? 1 : 0;
    return 0;
}

std::string StreamFilePath(const Subbook* subbook) {
    if (!subbook || subbook->path[0] == 0) return std::string();
    return std::string(subbook->path) + (IsSelectionSubbook(subbook) ? "\\stream\\Select" : "\\stream\\play");
}

// On failure the structure may be partly filled, so callers should read into a temporary one, as
// StreamPlayer::Open does.
int OpenStreamFile(const std::string& path, StreamFile* s) {
    s->file = BookFile::Open(path);
    if (!s->file) return 0;
    uint8_t head[12];
    if (!ReadExact(s->file, head, sizeof head) || std::memcmp(head, "WING", 4) != 0) return 0;
    // The stored size (head + 4) is not trusted: the real size bounds everything.
    s->fileSize = s->file.Size();
    if (std::memcmp(head + 8, "strm", 4) == 0) {
        s->isStrm = true;
        uint8_t chunk[8];
        if (!ReadTag(s->file, "cntl", chunk) || !ReadExact(s->file, s->controlBody.data(), kStreamControlBodySize))
            return 0;
        const uint8_t* body = s->controlBody.data();
        s->sceneCount = LoadLe32(body + 8);
        s->width = LoadLe32(body + 12);
        s->height = LoadLe32(body + 16);
        s->controlValue = Bcd32(body + 20);
        if (!ReadTag(s->file, "tabl", chunk)) return 0;
        uint64_t tableBytes = uint64_t(s->sceneCount) * kTableEntrySize;
        // Checked before the allocation, so a large scene count cannot request more memory than
        // the file has bytes left.
        if (s->sceneCount == 0 || tableBytes > s->fileSize - s->file.Tell()) return 0;
        std::vector<uint8_t> raw(static_cast<size_t>(tableBytes));
        if (!ReadExact(s->file, raw.data(), raw.size())) return 0;
        s->table.resize(s->sceneCount);
        for (uint32_t i = 0; i < s->sceneCount; ++i) {
            const uint8_t* e = raw.data() + size_t(i) * kTableEntrySize;
            s->table[i].valueA = DecodeBcd4(e);
            s->table[i].valueB = DecodeBcd4(e + 2);
            s->table[i].offset = LoadLe32(e + 4);
            if (s->table[i].offset >= s->fileSize) return 0;
            // Offsets that never decrease and stay below the file size keep each scene's end at or
            // after its start, so the unsigned subtractions here and in LoadScene cannot wrap.
            if (i > 0 && s->table[i].offset < s->table[i - 1].offset) return 0;
        }
        uint64_t largest = 0;
        for (uint32_t i = 0; i < s->sceneCount; ++i) {
            uint64_t end = i + 1 < s->sceneCount ? s->table[i + 1].offset : s->fileSize;
            largest = std::max<uint64_t>(largest, end - s->table[i].offset);
        }
        s->sceneCapacity = largest == 0 ? kDefaultSceneCapacity : size_t(largest);
    } else if (std::memcmp(head + 8, "slct", 4) == 0) {
        s->isStrm = false;
        s->controlBody.fill(0);
        s->sceneCount = 1;
        s->width = kSelectionViewWidth;
        s->height = kSelectionViewHeight;
        s->table.assign(1, SceneTableEntry{0, 0, kSelectionSceneOffset});
        s->sceneCapacity = size_t(s->fileSize);
    } else {
        return 0;
    }
    // Applies to both kinds of file, because the player sizes its canvas directly from these
    // values.
    if (s->width == 0 || s->height == 0 || s->width > kMaxStreamViewSize || s->height > kMaxStreamViewSize) return 0;
    return 1;
}

uint32_t FirstScenePosition(const StreamFile& s) {
    return s.isStrm ? (s.table.empty() ? 0 : s.table[0].offset) : kSelectionSceneOffset;
}

namespace {

// The scene of `size` bytes at `start` (the file is there): its script and
// its next record.
int ReadScene(StreamFile& s, StreamScene* scene, uint64_t start, uint64_t size, int index) {
    // The buffer only grows. The caller guarantees at least 8 bytes, which the tag and length
    // reads below depend on.
    if (scene->buffer.size() < size) scene->buffer.resize(size_t(size));
    if (!ReadExact(s.file, scene->buffer.data(), size_t(size))) return 0;
    const uint8_t* b = scene->buffer.data();
    if (std::memcmp(b, "scrp", 4) != 0) return 0;
    uint64_t length = LoadLe32(b + 4);
    if (kChunkHeader + length > size) return 0;
    scene->tableIndex = index;
    scene->position = uint32_t(start);
    scene->size = uint32_t(size);
    size_t words = size_t(length / 2);
    // The script is stored as big-endian words although its length is little-endian. An odd last
    // byte is dropped, and zero words at the end are removed, so 5, 0, 0 becomes just 5.
    scene->script.resize(words);
    for (size_t i = 0; i < words; ++i) scene->script[i] = LoadBe16(b + kChunkHeader + 2 * i);
    while (!scene->script.empty() && scene->script.back() == 0) scene->script.pop_back();
    size_t after = size_t(kChunkHeader + length);
    // The next record is optional: without it the scene still loads, with hasNext false. For a
    // script of 100 bytes its header is at 108 and its fields at 116, so the scene needs at least
    // 142 bytes.
    if (after + kChunkHeader + kNextRecordSize <= size && std::memcmp(b + after, "next", 4) == 0) {
        const uint8_t* n = b + after + kChunkHeader;
        scene->hasNext = true;
        scene->next.first = DecodeBcd4(n);
        scene->next.block = Bcd32(n + 4);
        scene->next.offset = DecodeBcd4(n + 8);
        scene->next.value3 = Bcd32(n + 12);
        scene->next.value4 = DecodeBcd4(n + 16);
        scene->next.value5 = Bcd32(n + 20);
        scene->next.value6 = DecodeBcd4(n + 24);
    }
    scene->loaded = true;
    return 1;
}

}  // namespace

// The old contents are dropped first, so a failed load leaves an empty scene that is not marked
// loaded. In a "slct" file the position is not used.
int LoadScene(StreamFile& s, StreamScene* scene, uint32_t p) {
    uint64_t start, end;
    int index;
    ResetScene(scene);
    if (s.isStrm) {
        if (s.table.empty() || p > s.fileSize || p < s.table[0].offset) return 0;
        index = 0;
        // The last entry at or before p wins. With offsets 100, 500, 500 and 900, position 600
        // gives index 2, which skips the empty scene at index 1.
        for (size_t i = 0; i < s.table.size(); ++i)
            if (s.table[i].offset <= p) index = int(i);
        start = s.table[size_t(index)].offset;
        end = size_t(index) + 1 < s.table.size() ? s.table[size_t(index) + 1].offset : s.fileSize;
    } else {
        index = 0;
        start = kSelectionSceneOffset;
        end = s.fileSize;
        if (end < start) return 0;
    }
    uint64_t size = end - start;
    if (size < kChunkHeader || !s.file.Seek(start)) return 0;
    try {
        return ReadScene(s, scene, start, size, index);
    } catch (const std::bad_alloc&) {
        ResetScene(scene);
        return 0;
    }
}

uint32_t NextScenePosition(const StreamScene& scene) {
    // 0 stands for no following scene, and callers test for it before using the position.
    if (!scene.hasNext || scene.next.block == 0) return 0;
    return MakeTextPosition(scene.next.block, uint32_t(scene.next.offset));
}
