// The picture reader over untrusted book bytes. Input: 12 bytes of link
// fields (kind, number, width, height, block, offset, table blocks), then the
// text file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "book/book.h"
#include "media/picture.h"
#include "platform/file.h"
#include "platform/report.h"

// Turns the first 12 input bytes into a picture link and up to two index tables, serves the rest
// as the book's text file from memory, and asks LoadPicture for the picture. When one loads, its
// draw plan, clipboard plan and bitmap are made, and the bitmap's bytes are read before the
// picture is freed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12) return 0;
    RecordingReporter reporter;
    MemoryFileSystem files;
    ScopedFileSystem installed(files);
    files.AddFile("F:\\PIC\\data\\honmon", std::vector<uint8_t>(data + 12, data + size));
    IndexTable table;
    Subbook subbook;
    std::snprintf(subbook.path, sizeof subbook.path, "F:\\PIC");
    subbook.indexTable = &table;
    auto addTable = [&](uint8_t id, uint32_t page) {
        IndexEntry e;
        e.indexId = id;
        e.startPage = page;
        e.pageCount = 1;
        table.entries.push_back(e);
    };
    // With bytes 0x03 and 0x52, both tables exist: mono at page 2, colour at page 5. Page 0 can
    // occur too.
    if (data[10] & 1) addTable(kIndexMonoPictures, data[11] & 7);
    if (data[10] & 2) addTable(kIndexColourPictures, data[11] >> 4);
    PictureSource link;
    // Yields 1 to 3: 0x00 gives 1, 0x01 or 0x80 gives 2, 0x81 gives 3.
    link.mediaKind = 1 + (data[0] & 1) + ((data[0] & 0x80) ? 1 : 0);
    link.pictureNumber = uint16_t((data[1] << 8) | data[2]);
    link.width = uint16_t((data[3] << 8) | data[4]);
    link.height = uint16_t((data[5] << 8) | data[6]);
    link.block = data[7] & 0x3F;
    link.offset = uint16_t((data[8] << 8) | data[9]) & 0x7FF;
    link.subbook = &subbook;
    std::unique_ptr<PictureObject> picture = LoadPicture(link);
    if (picture) {
        (void)PlanDrawPicture(*picture);
        (void)PlanPictureClip(*picture, MediaRect{0, 0, 4, 4}, ClipFormat::kBitmap);
        DibImage dib = PictureDib(*picture);
        // Being volatile, it keeps these reads from being optimised away, so an overstated size
        // really reads past its buffer.
        volatile uint8_t sink = 0;
        if (dib.bits && dib.bitsSize) sink = dib.bits[dib.bitsSize - 1];
        for (size_t i = 0; i < size_t(dib.colourCount) * 4 && dib.colours; ++i) sink = dib.colours[i];
        if (!picture->monoRows.empty()) sink = picture->monoRows.back();
        (void)sink;
        FreePicture(picture);
    }
    return 0;
}
