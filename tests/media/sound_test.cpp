/*
 * Checks how sound links are read, parsed and played, with fake wave and CD devices that write
 * their calls to an EventLog. Wave data goes from byte positions in a book through ReadWaveData
 * and ParseWaveData to a WaveLayout, and CreateSoundPlayer opens the device with that format. The
 * player tests set the fake's position by hand to stand for elapsed playback, then compare the
 * logged calls or queued byte counts. The log is shared by all steps of a test, so it is cleared
 * before a step whose calls are compared exactly.
 */
#include "media/sound.h"

#include "fake_devices.h"
#include "media/media_bytes.h"
#include "media_fixture.h"
#include "tests/support/test_support.h"

using namespace mediawriter;

namespace {

// Turns plain byte offsets into the block and offset pairs a link carries. The 8-bit, 11025 Hz
// values describe the samples only when the data has no "fmt" header of its own.
SoundSource WaveLink(const Subbook* s, uint32_t startByte, uint32_t endByte) {
    SoundSource link;
    link.mediaKind = kMediaWave;
    BlockPosition a = PositionOfByte(startByte), b = PositionOfByte(endByte);
    link.startBlock = a.block;
    link.startOffset = a.offset;
    link.endBlock = b.block;
    link.endOffset = b.offset;
    link.subbook = s;
    link.bitsPerSample = 8;
    link.samplesPerSecond = 11025;
    return link;
}

SoundTime T(int m, int s) { return SoundTime{uint8_t(m), uint8_t(s), 0, 0}; }

}  // namespace

TEST(SoundTime, ArithmeticCarriesAndBorrows) {
    EXPECT_EQ(SoundTimePlusFive(T(0, 58)), T(1, 3));
    // Going back stops at zero instead of wrapping below it.
    EXPECT_EQ(SoundTimeMinusFive(T(0, 3)), T(0, 0));
    EXPECT_EQ(SoundTimeMinusFive(T(2, 2)), T(1, 57));
    EXPECT_LT(CompareSoundTime(T(1, 59), T(2, 0)), 0);
    EXPECT_GT(CompareSoundTime(SoundTime{1, 2, 0, 3}, SoundTime{1, 2, 0, 2}), 0);
    // 64-bit: 100 MB at 44100 Hz stereo 16 bits is 9:26.89
    SoundTime big = SoundTimeOfBytes(100000000ull, 176400);
    EXPECT_EQ(big.minutes, 9);
    EXPECT_EQ(big.seconds, 26);
    EXPECT_EQ(big.hundredths, 89);
}

TEST(WaveData, FmtChunkOrTheLinksFormat) {
    Bytes samples(1000, 0x80);
    Bytes fmt = WaveFmtData(2, 22050, 16, samples);
    SoundSource link;
    link.soundFormat = 2;  // two channels
    link.bitsPerSample = 8;
    link.samplesPerSecond = 11025;
    WaveLayout l;
    ASSERT_EQ(ParseWaveData(fmt, fmt.size(), link, &l), 1);
    // In order: format tag, channels, rate, bytes per second, bytes per sample frame, bits. The
    // header's values win over the link's: 22050 * 2 channels * 2 bytes = 88200.
    EXPECT_EQ(l.format, (WaveFormat{1, 2, 22050, 88200, 4, 16}));
    // 8 bytes for the "fmt " chunk head, 16 for its body and 8 for the "data" chunk head.
    EXPECT_EQ(l.samplesOffset, 32u);
    EXPECT_EQ(l.sampleBytes, 1000u);

    // Without a "fmt" header all bytes are samples, and the format is built from the link: 11025 *
    // 2 channels * 1 byte = 22050 bytes per second.
    ASSERT_EQ(ParseWaveData(samples, samples.size(), link, &l), 1);
    EXPECT_EQ(l.format, (WaveFormat{1, 2, 11025, 22050, 2, 8}));
    EXPECT_EQ(l.sampleBytes, 1000u);
    link.soundFormat = 1;  // the other flag bit alone: one channel
    ASSERT_EQ(ParseWaveData(samples, samples.size(), link, &l), 1);
    EXPECT_EQ(l.format.channels, 1);

    // a count above the bytes is clamped; short "fmt" data and zero rates fail
    Bytes lying = WaveFmtData(1, 11025, 8, samples, 5000);
    ASSERT_EQ(ParseWaveData(lying, lying.size(), link, &l), 1);
    EXPECT_EQ(l.sampleBytes, 1000u);
    // 20 bytes start like a header but end before its 32 bytes are complete. The data is refused
    // rather than taken for raw samples.
    Bytes shortFmt(fmt.begin(), fmt.begin() + 20);
    EXPECT_EQ(ParseWaveData(shortFmt, shortFmt.size(), link, &l), 0);
    Bytes zeroRate = WaveFmtData(1, 11025, 8, samples, 0, 0);
    EXPECT_EQ(ParseWaveData(zeroRate, zeroRate.size(), link, &l), 0);
    // Raw samples again, so the link's zero bit count is what makes this fail.
    link.bitsPerSample = 0;
    EXPECT_EQ(ParseWaveData(samples, samples.size(), link, &l), 0);
}

TEST(WaveData, PositionsAreValidatedAgainstTheBook) {
    MemoryBook book;
    Bytes fmt = WaveFmtData(1, 11025, 8, Bytes(500, 0x80));
    book.text().PutAt(4096, fmt);
    // Puts data behind the sound, so the text goes on after it and the end position alone decides
    // how much is read.
    book.text().PutAt(8192, Bytes(10, 0));
    const Subbook* s = book.Publish();
    std::vector<uint8_t> bytes;
    WaveLayout l;
    // The header is 32 bytes and the samples 500, so this end lies one past the last byte, at 4096
    // + 532.
    EXPECT_EQ(ReadWaveData(WaveLink(s, 4096, 4096 + uint32_t(fmt.size())), &bytes, &l), 1);
    EXPECT_EQ(l.sampleBytes, 500u);
    // the end position naming the last byte (as FreePWING writes it) keeps it
    EXPECT_EQ(ReadWaveData(WaveLink(s, 4096, 4096 + uint32_t(fmt.size()) - 1), &bytes, &l), 1);
    EXPECT_EQ(l.sampleBytes, 500u);
    EXPECT_EQ(ReadWaveData(WaveLink(s, 4096, 4096), &bytes, &l), 0);      // empty
    EXPECT_EQ(ReadWaveData(WaveLink(s, 4096, 100), &bytes, &l), 0);       // end before start
    EXPECT_EQ(ReadWaveData(WaveLink(s, 4096, 999999), &bytes, &l), 0);    // past the file
    SoundSource noEnd = WaveLink(s, 4096, 5000);
    // The offset is left in place; a zero end block alone makes the link invalid.
    noEnd.endBlock = 0;
    EXPECT_EQ(ReadWaveData(noEnd, &bytes, &l), 0);
    EXPECT_EQ(ReadWaveData(WaveLink(s, 4096, 4096 + 20), &bytes, &l), 0);  // "fmt" below 32 bytes
}

TEST(FeaturesBook, WaveSoundsLoadWithTheirFormats) {
    std::string dir = PrebuiltBook("features");
    SKIP_IF_EMPTY(dir, "features book");
    Subbook subbook;
    std::snprintf(subbook.path, sizeof subbook.path, "%sFEATURES", dir.c_str());
    std::string media = SharedDir() + "/books/features/media/";
    // Positions are (block - 1) * 2048 + offset, and each end names the last byte, so the next
    // sound starts one further on. The first runs from 40960 to 45401, which is 4442 bytes: the
    // 32-byte header and 4410 samples.
    struct Case { uint32_t start, end; const char* file; WaveFormat format; } cases[] = {
        {(21 - 1) * 2048, (23 - 1) * 2048 + 345, "beep8m11k.wav", {1, 1, 11025, 11025, 1, 8}},
        {(23 - 1) * 2048 + 346, (29 - 1) * 2048 + 1319, "tone16m22k.wav", {1, 1, 22050, 44100, 2, 16}},
        {(29 - 1) * 2048 + 1320, (46 - 1) * 2048 + 1815, "chord16s44k.wav", {1, 2, 44100, 176400, 4, 16}},
    };
    EventLog log;
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        WaveLayout l;
        ASSERT_EQ(ReadWaveData(WaveLink(&subbook, c.start, c.end), &bytes, &l), 1) << c.file;
        EXPECT_EQ(l.format, c.format) << c.file;
        std::string wav = ReadFileBytes(media + c.file);
        ASSERT_GT(wav.size(), 44u);
        // In a plain WAV file with a 44-byte header, the size of the samples is stored at byte 40.
        uint32_t count = LoadLe32(reinterpret_cast<const uint8_t*>(wav.data()) + 40);
        EXPECT_EQ(l.sampleBytes, count) << c.file;
        // The book's copy has no 12-byte RIFF and WAVE prefix, so its samples begin at 32 where
        // those of the file begin at 44.
        EXPECT_EQ(std::string(bytes.begin() + 32, bytes.begin() + 32 + long(l.sampleBytes)), wav.substr(44, count));

        // Declared before the player, which is given its address, so that it outlives it.
        FakeWave wave(log);
        auto player = CreateSoundPlayer(WaveLink(&subbook, c.start, c.end), &wave, nullptr);
        ASSERT_TRUE(player) << c.file;
        EXPECT_EQ(wave.openedFormat, c.format);
    }
}

TEST(SoundPlayer, WaveStatesPositionsAndWindowTicks) {
    MemoryBook book;
    // 11025 bytes per second, 65 seconds of samples
    Bytes fmt = WaveFmtData(1, 11025, 8, Bytes(11025 * 65, 0x80));
    book.text().PutAt(2048, fmt);
    const Subbook* s = book.Publish();
    EventLog log;
    FakeWave wave(log);
    auto player = CreateSoundPlayer(WaveLink(s, 2048, 2048 + uint32_t(fmt.size())), &wave, nullptr);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->playState(), kPlayOpen);
    ASSERT_EQ(player->Play(nullptr), 1);
    EXPECT_EQ(player->playState(), kPlaying);
    // The second member of a queued entry is its length in bytes; the first Play queues the whole
    // sound.
    EXPECT_EQ(wave.queued.back().second, 11025u * 65);

    player->Pause();
    EXPECT_EQ(player->playState(), kPlayPaused);
    log.lines.clear();
    // What Play does depends on the state: after a pause it only restarts the device, while
    // playing it resets the device and writes all 11025 * 65 = 716625 bytes again.
    player->Play(nullptr);  // resumes
    EXPECT_EQ(log.lines, (std::vector<std::string>{"wave restart"}));
    log.lines.clear();
    player->Play(nullptr);  // while playing: from the beginning again
    EXPECT_EQ(log.lines, (std::vector<std::string>{"wave reset", "wave write 716625"}));

    // 0:58 played: fast-forward to 1:03 (the header covers from 63 s)
    wave.position = 11025 * 58;
    // 58 + 5 = 63, so the last two of the 65 seconds are queued.
    SoundFastForward(*player);
    EXPECT_EQ(wave.queued.back().second, 11025u * 2);
    // The device counts from the start of the newly queued data. The player adds the 63 seconds it
    // skipped, so a device position of 0 reads as 1:03.
    wave.position = 0;
    SoundTime e, t;
    player->Position(&e, &t);
    EXPECT_EQ(e, T(1, 3));
    EXPECT_EQ(t, T(1, 5));
    // 1:03 + 5 passes the total: nothing
    log.lines.clear();
    SoundFastForward(*player);
    EXPECT_TRUE(log.lines.empty());
    // rewind from 1:03 gives 0:58
    SoundRewind(*player);
    EXPECT_EQ(wave.queued.back().second, 11025u * 7);

    bool endFlag = false;
    SoundTickResult r = SoundWindowTick(*player, &endFlag);
    EXPECT_TRUE(r.update);
    EXPECT_EQ(r.text, "00:58 / 01:05");
    // Progress runs on a scale of 32: 58 * 32 / 65 is 28 in whole numbers.
    EXPECT_EQ(r.progress, 58 * 32 / 65);
    // Seven seconds played from 0:58 reach the total of 1:05. That tick only sets the caller's
    // flag; the next tick finds it set and asks to close, so the same variable must be passed each
    // time.
    wave.position = 11025 * 7;  // the end
    r = SoundWindowTick(*player, &endFlag);
    EXPECT_TRUE(endFlag);
    EXPECT_FALSE(r.close);
    EXPECT_TRUE(SoundWindowTick(*player, &endFlag).close);  // one tick later

    player->Stop();
    EXPECT_EQ(player->playState(), kPlayOpen);
    log.lines.clear();
    ReleaseSoundPlayer(player);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"wave reset", "wave close"}));
}

TEST(SoundPlayer, FailedPositionReadsAsZeroOfZeroAndEndsTheWindow) {
    MemoryBook book;
    Bytes fmt = WaveFmtData(1, 11025, 8, Bytes(11025, 0x80));
    book.text().PutAt(0, Bytes(2048, 0));
    book.text().PutAt(2048, fmt);
    const Subbook* s = book.Publish();
    EventLog log;
    FakeWave wave(log);
    auto player = CreateSoundPlayer(WaveLink(s, 2048, 2048 + uint32_t(fmt.size())), &wave, nullptr);
    ASSERT_TRUE(player);
    wave.positionWorks = false;
    // With no position, elapsed and total both read 0:00. Elapsed has then reached the total,
    // which counts as the end at the first tick.
    bool endFlag = false;
    SoundTickResult r = SoundWindowTick(*player, &endFlag);
    EXPECT_FALSE(r.update);  // total 0:00: no time, no progress
    EXPECT_TRUE(endFlag);
    log.lines.clear();
    // Neither jump may touch the device when the total is unknown.
    SoundFastForward(*player);
    SoundRewind(*player);
    EXPECT_TRUE(log.lines.empty());

    // the device refusing the format: no player, nothing left open
    wave.positionWorks = true;
    wave.supports = false;
    EXPECT_FALSE(CreateSoundPlayer(WaveLink(s, 2048, 2048 + uint32_t(fmt.size())), &wave, nullptr));
}

TEST(SoundPlayer, CdAudioTimes) {
    SoundSource link;
    link.mediaKind = kMediaCdAudio;
    std::snprintf(link.drive, sizeof link.drive, "Q:");
    link.track = 4;
    // The start is a time on the track and the length is added to it: 2:50 + 0:20 = 3:10, the end
    // that the play commands below carry.
    link.startMinute = 2;
    link.startSecond = 50;
    link.lengthMinute = 0;
    link.lengthSecond = 20;
    EventLog log;
    FakeCd cd(log);
    auto player = CreateSoundPlayer(link, nullptr, &cd);
    ASSERT_TRUE(player);
    player->Play(nullptr);
    player->Pause();
    player->Play(nullptr);
    // Track 4 at 3:05. The player reports time relative to the link's start, so 3:05 - 2:50 = 0:15
    // has elapsed.
    cd.position = CdTime{4, 3, 5, 0};
    SoundTime e, t;
    player->Position(&e, &t);
    EXPECT_EQ(e, T(0, 15));
    EXPECT_EQ(t, T(0, 20));
    // 0:15 + 5 equals the total of 0:20 without passing it, so the jump is carried out and the
    // logged range starts and ends at 3:10.
    SoundFastForward(*player);
    ReleaseSoundPlayer(player);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"cd open Q:", "cd play 4:02:50:0 to 4:03:10:0", "cd pause",
                                                   "cd play here to 4:03:10:0", "cd play 4:03:10:0 to 4:03:10:0",
                                                   "cd stop", "cd close"}));
    // only a drive letter reaches the device
    for (const char* bad : {"\\\\", "1:", "C\\", ""}) {
        // The rest of the link is the one that worked above, so the drive text alone causes the
        // refusal: no letter, a digit, a letter without its colon, nothing.
        std::snprintf(link.drive, sizeof link.drive, "%s", bad);
        EXPECT_FALSE(CreateSoundPlayer(link, nullptr, &cd)) << bad;
    }
}
