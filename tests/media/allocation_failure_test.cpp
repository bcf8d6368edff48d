// Memory that runs out, at every allocation in turn, while a wave sound is
// read for its player and a stream scene is loaded and compiled. Each run
// must end with the memory message (sounds) or no result, let no exception
// out and leak no block.
#include "media/sound.h"
#include "media/stream.h"

#include <algorithm>

#include "media_fixture.h"
#include "platform/report.h"
#include "stream_fixture.h"
#include "tests/support/failing_allocator.h"
#include <gtest/gtest.h>

using namespace mediawriter;
using failing_allocator::ForEachFailingAllocation;

namespace {

// Makes an in-book wave link over the given byte range. PositionOfByte turns each byte position
// into the block and offset pair that a link holds. The 8 bits and 11025 samples per second are
// fixed here, so they have to agree with the sound that the test writes into the book.
SoundSource WaveLink(const Subbook* s, uint32_t startByte, uint32_t endByte) {
    SoundSource link;
    link.mediaKind = kMediaWave;
    const BlockPosition a = PositionOfByte(startByte), b = PositionOfByte(endByte);
    link.startBlock = a.block;
    link.startOffset = a.offset;
    link.endBlock = b.block;
    link.endOffset = b.offset;
    link.subbook = s;
    link.bitsPerSample = 8;
    link.samplesPerSecond = 11025;
    return link;
}

// A wave device that allocates nothing of its own, as the system's does not.
class QuietWave : public WaveOutput {
public:
    bool Supports(const WaveFormat&) override { return true; }
    // Assigns first and then returns the assigned value, so IsOpen answers true from here until
    // Close.
    bool Open(const WaveFormat&) override { return open = true; }
    bool IsOpen() const override { return open; }
    // Takes the samples and drops them. Queueing them would allocate, and that allocation could
    // become the one made to fail.
    bool Write(const uint8_t*, size_t) override { return true; }
    void Reset() override {}
    void Pause() override {}
    void Restart() override {}
    bool Position(uint64_t* bytes) override {
        *bytes = 0;
        return true;
    }
    void Close() override { open = false; }
    bool open = false;
};

class MediaAllocationTest : public ::testing::Test {
protected:
    // Room for 256 ids is taken before any allocation is made to fail, so that noting a message in
    // the middle of a failing run needs no memory of its own.
    MediaAllocationTest() { reports.ids.reserve(256); }
    // Empties the whole list, not just the memory message, so that each run is judged by its own
    // reports. Clearing a vector keeps its capacity, so the room reserved in the constructor
    // stays.
    bool TakeMemoryMessage() {
        const bool shown = std::find(reports.ids.begin(), reports.ids.end(), int(kStrNoMemory)) != reports.ids.end();
        reports.ids.clear();
        return shown;
    }
    RecordingReporter reports;
};

TEST_F(MediaAllocationTest, AWaveSoundForItsPlayer) {
    MemoryBook book;
    // One second of silence: 11025 mono samples of one byte each, with 0x80 the middle value of
    // unsigned 8-bit sound.
    Bytes fmt = WaveFmtData(1, 11025, 8, Bytes(11025, 0x80));
    book.text().PutAt(2048, fmt);
    const Subbook* s = book.Publish();
    QuietWave wave;
    const SoundSource link = WaveLink(s, 2048, 2048 + uint32_t(fmt.size()));
    std::unique_ptr<SoundPlayer> player;
    for (bool andAfter : {false, true}) {
        const auto summary = ForEachFailingAllocation(
            [&] { player = CreateSoundPlayer(link, &wave, nullptr); },
            [&](bool failed) {
                const bool shown = TakeMemoryMessage();
                // Player and message exclude each other: a run without a failure gives a player
                // and no message, a failed run the message and no player.
                EXPECT_EQ(bool(player), !failed);
                EXPECT_EQ(shown, failed);
                if (player) { EXPECT_EQ(player->playState(), kPlayOpen); }
                // The player lives outside the lambdas, so it has to be dropped here, or its
                // blocks would still be held after the run.
                player.reset();
                return shown;
            },
            andAfter);
        EXPECT_GT(summary.memoryMessages, 0);
    }
}

TEST_F(MediaAllocationTest, AStreamSceneLoadedAndCompiled) {
    StreamBuilder builder(true, 2);
    const int first = builder.AddScene(1024, 16384);
    builder.AddScene(64, 64);
    const uint32_t picture = builder.AddPicture(0, SmallBmp());
    Script script;
    script.TimedCue(2).Picture(100, 0, 0, 16, 8, picture).Effect(1, 0, 0, 50).EndTimedCue();
    builder.SetScript(first, script);
    MemoryFileSystem fs;
    ScopedFileSystem scoped(fs);
    fs.AddFile("MEM\\S\\stream\\play", builder.Build());
    // Opened outside the failing runs, so that the failures fall on loading and compiling alone.
    StreamFile file;
    ASSERT_EQ(OpenStreamFile("MEM\\S\\stream\\play", &file), 1);
    StreamScene scene;
    int loaded = 0, compiled = 0;
    for (bool andAfter : {false, true}) {
        const auto summary = ForEachFailingAllocation(
            [&] {
                loaded = LoadScene(file, &scene, builder.SceneStart(first));
                // A failed load sets compiled to 0, so that the check below cannot see the result
                // of the run before.
                compiled = loaded ? CompileScene(CompileContext{}, &scene) : 0;
            },
            [&](bool failed) {
                EXPECT_TRUE(reports.ids.empty());  // the stream window tells a scene it cannot show
                if (!failed) {
                    EXPECT_EQ(loaded, 1);
                    EXPECT_EQ(compiled, 1);
                    EXPECT_EQ(scene.cues.size(), 1u);
                } else if (compiled == 0) {
                    EXPECT_TRUE(scene.cues.empty());
                }
                // Gives back what the scene holds and lets the next run start from an empty one.
                scene = StreamScene();
                return false;
            },
            andAfter);
        EXPECT_GT(summary.runs, 0);
    }
}

}  // namespace
