// The sound data reader over untrusted book bytes. Input: 12 bytes of link
// fields (format, bits, rate selector, start and end positions), then the
// text file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "book/book.h"
#include "media/sound.h"
#include "platform/file.h"
#include "platform/report.h"

namespace {

// Feeds one sound link and text to ParseWaveData directly, then to a player made by
// CreateSoundPlayer, which is played, ticked, wound both ways and released. This device stands in
// for the sound hardware: it accepts every format and write, and its position moves on only when
// asked.
class NullWave : public WaveOutput {
public:
    bool Supports(const WaveFormat&) override { return true; }
    bool Open(const WaveFormat&) override { return open = true; }
    bool IsOpen() const override { return open; }
    bool Write(const uint8_t* p, size_t n) override {
        // An empty write must not index p[n - 1], as n - 1 would wrap round.
        volatile uint8_t sink = n ? p[n - 1] : 0;
        (void)sink;
        return true;
    }
    void Reset() override {}
    void Pause() override {}
    void Restart() override {}
    // Queries return 12345, then 24690 and so on, whatever was written; closing does not reset the
    // count.
    bool Position(uint64_t* bytes) override {
        *bytes = position += 12345;
        return true;
    }
    void Close() override { open = false; }
    bool open = false;
    uint64_t position = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 12) return 0;
    RecordingReporter reporter;
    MemoryFileSystem files;
    ScopedFileSystem installed(files);
    std::vector<uint8_t> text(data + 12, data + size);
    files.AddFile("F:\\SND\\data\\honmon", text);
    Subbook subbook;
    std::snprintf(subbook.path, sizeof subbook.path, "F:\\SND");
    SoundSource link;
    link.mediaKind = kMediaWave;
    link.soundFormat = data[0];
    link.bitsPerSample = data[1];
    // The fourth entry lets a rate of zero reach the reader.
    static const uint16_t rates[4] = {44100, 22050, 11025, 0};
    link.samplesPerSecond = rates[data[2] & 3];
    link.startBlock = data[3] & 0x3F;
    link.startOffset = uint16_t((data[4] << 8) | data[5]) & 0x7FF;
    // The end is drawn independently of the start, so it may come before it.
    link.endBlock = data[6] & 0x3F;
    link.endOffset = uint16_t((data[7] << 8) | data[8]) & 0x7FF;
    link.subbook = &subbook;

    WaveLayout layout;
    (void)ParseWaveData(text, text.size(), link, &layout);
    // Declared before the player, which holds its address, so it is destroyed after it.
    NullWave wave;
    std::unique_ptr<SoundPlayer> player = CreateSoundPlayer(link, &wave, nullptr);
    if (player) {
        player->Play(nullptr);
        bool endFlag = false;
        // The end flag is not looked at, so ticks continue even once it is set.
        for (int i = 0; i < 4; ++i) (void)SoundWindowTick(*player, &endFlag);
        SoundFastForward(*player);
        SoundRewind(*player);
        ReleaseSoundPlayer(player);
    }
    return 0;
}
