// A stream file from untrusted bytes: opened, its scenes loaded and compiled
// and the presentation run for a while with clicks, over devices that draw
// nothing. Input: the stream file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "book/book.h"
#include "media/stream_player.h"
#include "platform/file.h"
#include "platform/report.h"
#include "search/search.h"

namespace {

// Opens the input as a stream file and drives a StreamPlayer through up to 400 ticks of a
// simulated clock. The player calls back into the null devices below: the canvas reads the images
// and palettes it is handed and checks pattern numbers, and the host records timer and close
// requests, which the main loop obeys. Data the devices read ends up in this volatile, so the
// compiler has to keep the reads.
volatile uint8_t g_sink;

// Reads the last byte of each part, which is enough to expose a size larger than its buffer.
// Colours take 4 bytes each, so 256 of them mean reading byte 1023.
void Touch(const DibImage& d) {
    if (d.bits && d.bitsSize) g_sink = d.bits[d.bitsSize - 1];
    if (d.colours && d.colourCount) g_sink = d.colours[size_t(d.colourCount) * 4 - 1];
    if (d.header && d.headerSize) g_sink = d.header[d.headerSize - 1];
}

class NullCanvas : public StreamCanvas {
public:
    void Resize(int, int) override {}
    void StretchPicture(StreamSurface, const DibImage& d, MediaRect) override { Touch(d); }
    void DrawPicturePart(StreamSurface, const DibImage& d, MediaRect, int, int) override { Touch(d); }
    void Fill(StreamSurface, MediaRect, MediaColour) override {}
    void Dissolve(const DibImage& d, MediaRect, int pattern) override {
        Touch(d);
        // Patterns run from 0 to 16 inclusive, 17 steps in all; anything else stops the run as a
        // failure.
        if (pattern < 0 || pattern > 16) __builtin_trap();
    }
    void FadeView(int pattern) override {
        if (pattern < 0 || pattern > 16) __builtin_trap();
    }
    void SaveBackBuffer() override {}
    void DrawSaved(MediaRect, int, int) override {}
    void CopyBackBuffer(MediaRect) override {}
    void SetPalette(const PaletteEntry* e, size_t n) override {
        if (n) g_sink = e[n - 1].red;
    }
    void FrameOutside(MediaRect, MediaColour, int) override {}
    void Invalidate() override {}
};

// Time stands still unless the main loop moves now, which makes a run repeatable for the same
// input. The timer flag only records that ticks are wanted; the loop delivers them.
class NullHost : public StreamHost {
public:
    uint32_t now = 0;
    bool timer = false, closed = false;
    uint32_t TickCount() override { return now; }
    void StartTimer(int) override { timer = true; }
    void StopTimer() override { timer = false; }
    void SetTitle(const std::string&) override {}
    bool SendBookJump(std::unique_ptr<SearchHit>) override { return true; }
    void CloseStreamWindow() override { closed = true; }
};

class NullWave : public WaveOutput {
public:
    bool Supports(const WaveFormat&) override { return true; }
    bool Open(const WaveFormat&) override { return open = true; }
    bool IsOpen() const override { return open; }
    bool Write(const uint8_t* p, size_t n) override {
        if (n) g_sink = p[n - 1];
        return true;
    }
    void Reset() override {}
    void Pause() override {}
    void Restart() override {}
    // Reports no progress however much is written, so playback never seems to advance by this
    // device's count.
    bool Position(uint64_t* b) override {
        *b = 0;
        return true;
    }
    void Close() override { open = false; }
    bool open = false;
};

class NullCd : public CdAudio {
public:
    bool Open(char) override { return true; }
    bool Play(const CdTime*, const CdTime&) override { return true; }
    void Pause() override {}
    void Stop() override {}
    bool Position(CdTime* t) override {
        *t = CdTime{};
        return true;
    }
    void Close() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RecordingReporter reporter;
    MemoryFileSystem files;
    ScopedFileSystem installed(files);
    files.AddFile("F:\\STR\\stream\\play", std::vector<uint8_t>(data, data + size));
    BookRoot root;
    CatalogEntry entries[2];
    // Only the first entry gets the stream kind; the second keeps its default, giving the list a
    // following book of another sort.
    entries[0].mediaKind = kStreamMediaKind;
    entries[0].next = &entries[1];
    root.entries = &entries[0];
    Subbook books[2];
    for (int i = 0; i < 2; ++i) {
        std::snprintf(books[i].path, sizeof books[i].path, "F:\\STR");
        std::snprintf(books[i].rootPath, sizeof books[i].rootPath, "F:\\");
        books[i].root = &root;
        books[i].catalog = &entries[i];
    }
    books[0].next = &books[1];

    NullCanvas canvas;
    NullHost host;
    NullWave wave;
    NullCd cd;
    // Declared after the devices it refers to, so it is destroyed before them.
    StreamPlayer player(host, canvas, &wave, &cd);
    if (!player.Open(&books[0], &books[0])) return 0;
    for (int tick = 0; tick < 400 && !host.closed; ++tick) {
        // Every seventh tick, from tick 0, jumps by 200 and the others by 5, so seven ticks
        // advance the clock by 230, mixing long gaps with short ones.
        host.now += (tick % 7 == 0) ? 200 : 5;
        if (host.timer) player.OnTimer();
        // True at ticks 10, 60, 110 and so on up to 360. At tick 110 the click lands at (46, 14),
        // and a paint falls between press and release.
        if (tick % 50 == 10) {
            player.MouseMove(tick % 64, tick % 32);
            player.ButtonDown(tick % 64, tick % 32);
            player.Paint();
            player.ButtonUp(tick % 64, tick % 32);
        }
        // Halfway through, playback restarts from the middle of the file, wherever that falls in
        // its structure. The player may have closed by then, hence the check.
        if (tick == 200 && player.IsOpen()) player.PlayFrom(uint32_t(size / 2));
    }
    return 0;
}
