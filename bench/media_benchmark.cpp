// Costs of the multimedia paths: loading a large colour picture, loading and
// compiling a scene with many pictures, and a presentation's timer ticks.
#include <benchmark/benchmark.h>

#include "tests/media/fake_devices.h"
#include "media/picture.h"
#include "media/stream_player.h"
#include "platform/file.h"
#include "tools/bookwriter/media_writer.h"

using namespace mediawriter;

namespace {

// Feeds generated pictures and streams to the media code from a file system in memory, so neither
// disk nor window takes part in the cost. The player draws on a canvas that paints nothing and
// gets its time from a host whose clock the benchmark moves by hand. It starts and stops its timer
// through that host, and the tick loop runs for as long as the timer is on.
class NullCanvas : public StreamCanvas {
public:
    void Resize(int, int) override {}
    void StretchPicture(StreamSurface, const DibImage&, MediaRect) override { ++draws; }
    void DrawPicturePart(StreamSurface, const DibImage&, MediaRect, int, int) override { ++draws; }
    void Fill(StreamSurface, MediaRect, MediaColour) override {}
    void Dissolve(const DibImage&, MediaRect, int) override { ++draws; }
    void FadeView(int) override {}
    void SaveBackBuffer() override {}
    void DrawSaved(MediaRect, int, int) override { ++draws; }
    void CopyBackBuffer(MediaRect) override {}
    void SetPalette(const PaletteEntry*, size_t) override {}
    void FrameOutside(MediaRect, MediaColour, int) override {}
    void Invalidate() override {}
    long draws = 0;
};

// Time stands still until the benchmark adds to now, so a presentation runs as fast as the player
// handles its ticks, not in real time.
class ClockHost : public StreamHost {
public:
    uint32_t now = 0;
    bool timer = false;
    uint32_t TickCount() override { return now; }
    // The interval asked for is ignored; the benchmark steps 5 ms whatever it is.
    void StartTimer(int) override { timer = true; }
    void StopTimer() override { timer = false; }
    void SetTitle(const std::string&) override {}
    bool SendBookJump(std::unique_ptr<SearchHit>) override { return true; }
    void CloseStreamWindow() override {}
};

Bytes Picture(int w, int h) {
    BmpShape shape;
    shape.width = w;
    shape.height = h;
    shape.bitCount = 8;
    shape.tableEntries = 256;
    return BmpFile(shape);
}

// One scene of `count` 64 x 48 pictures, each with a transition of 100 ms.
Bytes ManyPictureStream(int count) {
    StreamBuilder b(true, 1, 640, 480);
    // Both figures grow with count: 16 pictures give 704 and 67216.
    b.AddScene(uint32_t(count) * 40 + 64, uint32_t(count) * 4200 + 16);
    Script s;
    s.TimedCue(1);
    for (int i = 0; i < count; ++i) {
        uint32_t p = b.AddPicture(0, Picture(64, 48));
        // Nine places on a diagonal are used in turn: picture 8 goes to 512, 384 and picture 9
        // back to 0, 0, so each stays inside 640 x 480. The pair of effect numbers repeats after
        // eight pictures.
        s.Picture(100, (i * 64) % 576, (i * 48) % 432, 64, 48, p).Effect(1 + i % 8, 1 + i % 4, 4, 10);
    }
    s.EndTimedCue();
    b.SetScript(0, s);
    return b.Build();
}

void BM_LoadColourPicture(benchmark::State& state) {
    MemoryFileSystem fs;
    ScopedFileSystem scoped(fs);
    BlockFile text;
    BlockPosition at = text.PutAt(2048, ColourPictureRecord(Picture(640, 480)));
    // The name must lie under subbook.path below, the only path the link carries.
    fs.AddFile("MEM\\P\\data\\honmon", text.bytes());
    Subbook subbook;
    std::snprintf(subbook.path, sizeof subbook.path, "MEM\\P");
    PictureSource link;
    link.mediaKind = kMediaColour;
    link.block = at.block;
    link.offset = at.offset;
    link.subbook = &subbook;
    for (auto _ : state) {
        auto picture = LoadPicture(link);
        benchmark::DoNotOptimize(picture.get());
    }
    // At 8 bits a pixel this is 307200 bytes a pass; headers and colour table are not counted.
    state.SetBytesProcessed(int64_t(state.iterations()) * 640 * 480);
}
BENCHMARK(BM_LoadColourPicture);

void BM_LoadAndCompileScene(benchmark::State& state) {
    MemoryFileSystem fs;
    ScopedFileSystem scoped(fs);
    fs.AddFile("MEM\\S\\stream\\play", ManyPictureStream(int(state.range(0))));
    StreamFile file;
    if (!OpenStreamFile("MEM\\S\\stream\\play", &file)) state.SkipWithError("stream did not open");
    StreamScene scene;
    for (auto _ : state) {
        LoadScene(file, &scene, FirstScenePosition(file));
        // A new context for each pass, so no compile starts from what the last one left.
        CompileContext context;
        benchmark::DoNotOptimize(CompileScene(context, &scene));
    }
    // Items are pictures, which makes the runs with 16 and 256 comparable per picture.
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LoadAndCompileScene)->Arg(16)->Arg(256);

// Timer ticks of a scene of transitions: the work per 5 ms tick.
void BM_PresentationTicks(benchmark::State& state) {
    MemoryFileSystem fs;
    ScopedFileSystem scoped(fs);
    fs.AddFile("MEM\\S\\stream\\play", ManyPictureStream(64));
    Subbook subbook;
    std::snprintf(subbook.path, sizeof subbook.path, "MEM\\S");
    NullCanvas canvas;
    ClockHost host;
    StreamPlayer player(host, canvas, nullptr, nullptr);
    long ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Opening is kept out of the time. If it does not start the timer, the loop below ends at
        // once and the pass adds no ticks.
        player.Open(&subbook, &subbook);
        state.ResumeTiming();
        while (host.timer) {
            // The clock moves before the tick, so the player finds 5 ms gone at each call. It is
            // not set back between passes and only runs forward.
            host.now += 5;
            player.OnTimer();
            ++ticks;
        }
    }
    state.counters["ticks_per_run"] = double(ticks) / double(state.iterations());
    state.SetItemsProcessed(ticks);
}
BENCHMARK(BM_PresentationTicks);

}  // namespace
