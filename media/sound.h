// Sounds of a book: wave data read from the text file or a stretch of a CD
// track, played through one player interface over the device interfaces, and
// the timing rules of the sound window.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "media/media_devices.h"
#include "media/media_links.h"
#include "resources/resource.h"

// minutes, seconds (0-59), a zero byte, hundredths (0-99)
struct SoundTime {
    uint8_t minutes = 0;
    uint8_t seconds = 0;
    uint8_t zero = 0;
    uint8_t hundredths = 0;
    bool operator==(const SoundTime&) const = default;
};
// -1, 0 or 1 by minutes, then seconds, then hundredths.
int CompareSoundTime(const SoundTime& a, const SoundTime& b);
// a + 5 s (seconds carry into minutes; hundredths 0).
SoundTime SoundTimePlusFive(const SoundTime& a);
// a - 5 s, borrowing a minute; 0:00 when negative (hundredths 0).
SoundTime SoundTimeMinusFive(const SoundTime& a);
// Time of `bytes` bytes at `averageBytesPerSecond` (not 0), in 64 bits.
SoundTime SoundTimeOfBytes(uint64_t bytes, uint32_t averageBytesPerSecond);

constexpr uint16_t kWaveFormatPcm = 1;

// Where the samples of wave data lie and their format. The data is a wave
// "fmt " chunk followed by a "data" chunk when it starts with "fmt", else raw
// samples described by the link.
struct WaveLayout {
    WaveFormat format;
    size_t samplesOffset = 0;
    size_t sampleBytes = 0;
};
// `data` holds the bytes read (n or n + 1, see ReadWaveData); `declared` is n.
// 1 on success; a format with a zero block align or byte rate fails.
int ParseWaveData(std::span<const uint8_t> data, size_t declared, const SoundSource& link, WaveLayout* layout);
// The format a raw-sample link describes.
WaveFormat LinkWaveFormat(const SoundSource& link);

// Reads the wave data of a link from its book: n = end - start bytes, both
// positions valid and end after start. One byte past the end is taken as well
// when a "fmt" chunk's count asks for it (FreePWING stores the end position of
// the last byte). 1 on success; 2 when memory ran out.
int ReadWaveData(const SoundSource& link, std::vector<uint8_t>* bytes, WaveLayout* layout);

// The CD times of a link played from `from` (an offset from the sound's start):
// track, start + from with seconds carried into minutes, frame 0.
CdTime CdFromTime(const SoundSource& link, const SoundTime& from);
CdTime CdToTime(const SoundSource& link);
// Elapsed time of a CD position relative to the link's start, borrowing a
// minute when the seconds are below the start second; 0:00 before the start.
SoundTime CdElapsed(const SoundSource& link, const CdTime& position);

constexpr int kPlayClosed = 0, kPlayOpen = 1, kPlaying = 2, kPlayPaused = 3;

class SoundPlayer {
public:
    ~SoundPlayer();
    int mediaKind() const { return link_.mediaKind; }
    int playState() const { return playState_; }
    const WaveFormat& format() const { return layout_.format; }
    size_t totalSampleBytes() const { return layout_.sampleBytes; }

    // Player operations; 1 on success, 0 on failure.
    int Play(const SoundTime* from);
    void Pause();
    void Stop();
    void Position(SoundTime* elapsed, SoundTime* total);

private:
    friend std::unique_ptr<SoundPlayer> CreateSoundPlayer(const SoundSource&, WaveOutput*, CdAudio*);
    SoundPlayer() = default;
    SoundSource link_;  // a copy: the display may free the entry while the sound plays
    int playState_ = kPlayClosed;
    WaveOutput* wave_ = nullptr;
    CdAudio* cd_ = nullptr;
    std::vector<uint8_t> buffer_;
    WaveLayout layout_;
    size_t headerOffset_ = 0;  // the queued header covers samples from here to the end
    size_t headerLength_ = 0;
};

// Builds a player for the link over the device of its kind (the other may be
// null). Null on failure; a memory shortage shows string 2, everything else
// is silent.
std::unique_ptr<SoundPlayer> CreateSoundPlayer(const SoundSource& link, WaveOutput* wave, CdAudio* cd);
void ReleaseSoundPlayer(std::unique_ptr<SoundPlayer>& player);

// ---- The sound window's timing ------------------------------------------------

constexpr int kSoundTimerMs = 500;
constexpr int kSoundProgressRange = 32;
constexpr uint32_t kCmdSoundPlay = IDM_SOUND_PLAY, kCmdSoundPause = IDM_SOUND_PAUSE, kCmdSoundStop = IDM_SOUND_STOP;
constexpr uint32_t kCmdSoundForward = IDM_SOUND_FAST_FORWARD, kCmdSoundRewind = IDM_SOUND_REWIND;

// "%02d:%02d / %02d:%02d": elapsed minutes and seconds, total minutes and seconds.
std::string FormatSoundTime(const SoundTime& elapsed, const SoundTime& total);

struct SoundTickResult {
    bool close = false;     // release the player and close the window
    bool update = false;    // show `text` and `progress`
    std::string text;
    int progress = 0;
};
// One 500 ms tick of the sound window with its end flag.
SoundTickResult SoundWindowTick(SoundPlayer& player, bool* endFlag);
// Fast-forward and rewind by 5 seconds (kCmdSoundForward and kCmdSoundRewind).
void SoundFastForward(SoundPlayer& player);
void SoundRewind(SoundPlayer& player);
