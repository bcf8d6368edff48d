// The index walk over untrusted index pages: descent and leaf collection in
// every leaf layout, over a text file held in memory.
// Input: byte 0 chooses the index id, byte 1 the matching (bit 0 prefix,
// bit 1 reversed headings) and whether the page count bounds the walk (bit 2),
// bytes 2..17 the search word (NUL-padded Shift JIS), the rest the text file
// whose block 1 is the index's first page.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/file.h"
#include "platform/report.h"
#include "search/index_walk.h"
#include "search/key.h"

namespace {

constexpr uint8_t kIds[] = {0x30, 0x40, 0x60, 0x70, 0x71, 0x72, 0x80, 0x81, 0x90, 0x91, 0x92, 0xA1, 0xB0, 0x00};
constexpr size_t kWordBytes = 16;
constexpr size_t kHeaderBytes = 2 + kWordBytes;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeaderBytes) return 0;
    const uint8_t id = kIds[data[0] % sizeof kIds];
    const int prefix = data[1] & 1;
    const bool reversed = (data[1] & 2) != 0;
    const bool bounded = (data[1] & 4) != 0;
    char word[kWordBytes + 1] = {};
    std::memcpy(word, data + 2, kWordBytes);

    RecordingReporter reporter;
    MemoryFileSystem files;
    ScopedFileSystem installed(files);
    files.AddFile("F:\\DATA\\HONMON", std::vector<uint8_t>(data + kHeaderBytes, data + size));
    BookFile file = BookFile::Open("F:\\DATA\\HONMON");
    if (!file) return 0;

    SearchRequest request;
    request.SetWord(word);
    PrepareKey(request);
    if (reversed) ReverseKey(request.jisKey);
    NormaliseKeyFor(request, 0, id, 0, 0, 0, 0);
    if (request.normalKey[0] == 0) return 0;

    const uint32_t pages = uint32_t((size - kHeaderBytes + kBlockSize - 1) / kBlockSize);
    IndexPageReader reader(file, 1, bounded ? pages : 0);
    const uint32_t leaf = DescendIndex(reader, request, 1);
    if (leaf == 0) return 0;
    HitListPtr hits = CollectLeafHits(reader, request, leaf, id, prefix, reversed);
    if (hits) {
        for (const SearchHit& hit : hits->hits) {
            if (hit.heading.size() > 1024) __builtin_trap();  // headings come from one key
        }
    }
    return 0;
}
