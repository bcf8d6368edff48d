/*
 * Plays a book's sound from wave samples held in memory or from a stretch of a CD track, behind
 * one player object. Creation reads and checks the samples or the drive letter, then opens the
 * device; after that, play, pause and stop move a shared play state that decides whether the next
 * play resumes or starts anew. Wave positions are computed from byte counts, CD positions from
 * minutes and seconds relative to the link's start. The window helpers at the end poll the
 * position to update progress, to close after the end and to jump five seconds.
 */
#include "media/sound.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "book/book.h"
#include "media/media_bytes.h"
#include "platform/report.h"

namespace {

constexpr size_t kFmtHeaderBytes = 32;   // "fmt ", size, 16-byte format, "data", count
constexpr size_t kFmtFormatOffset = 8;
constexpr size_t kFmtCountOffset = 28;

bool StartsWithFmt(std::span<const uint8_t> d) { return d.size() >= 3 && std::memcmp(d.data(), "fmt", 3) == 0; }

bool ValidFormat(const WaveFormat& f) { return f.averageBytesPerSecond != 0 && f.blockAlign != 0; }

// Blocks count from 1, so block 3 offset 10 lies 10 bytes past two whole blocks. Block 0 would
// wrap around; the caller rejects it first.
uint64_t PositionOf(uint32_t block, uint16_t offset) { return uint64_t(block - 1) * kBlockSize + offset; }

// Returns the upper-case letter of a drive written like "d:", or 0 for anything else.
char DriveLetter(const SoundSource& link) {
    char c = link.drive[0];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c < 'A' || c > 'Z' || link.drive[1] != ':') return 0;
    return c;
}

}  // namespace

// Compares field by field, so both times must be normalised, with seconds below 60.
int CompareSoundTime(const SoundTime& a, const SoundTime& b) {
    if (a.minutes != b.minutes) return a.minutes < b.minutes ? -1 : 1;
    if (a.seconds != b.seconds) return a.seconds < b.seconds ? -1 : 1;
    if (a.hundredths != b.hundredths) return a.hundredths < b.hundredths ? -1 : 1;
    return 0;
}

// Hundredths are dropped: 1:58.40 becomes 2:03.00.
SoundTime SoundTimePlusFive(const SoundTime& a) {
    SoundTime t;
    int seconds = a.seconds + 5;
    t.minutes = uint8_t(a.minutes + seconds / 60);
    t.seconds = uint8_t(seconds % 60);
    return t;
}

// Times under five seconds give zero rather than a negative time.
SoundTime SoundTimeMinusFive(const SoundTime& a) {
    SoundTime t;
    int total = a.minutes * 60 + a.seconds - 5;
    if (total < 0) return t;
    t.minutes = uint8_t(total / 60);
    t.seconds = uint8_t(total % 60);
    return t;
}

// Multiplies before dividing to keep the hundredths: 220500 bytes at 88200 a second is 250
// hundredths, or 0:02.50.
SoundTime SoundTimeOfBytes(uint64_t bytes, uint32_t averageBytesPerSecond) {
    SoundTime t;
    if (averageBytesPerSecond == 0) return t;
    uint64_t h = bytes * 100 / averageBytesPerSecond;
    t.minutes = uint8_t(h / 100 / 60);
    t.seconds = uint8_t((h / 100) % 60);
    t.hundredths = uint8_t(h % 100);
    return t;
}

// Builds the format for samples stored without a header. Two channels of 16 bits at 44100 give
// blockAlign 4 and 176400 bytes a second.
WaveFormat LinkWaveFormat(const SoundSource& link) {
    WaveFormat f;
    f.formatTag = kWaveFormatPcm;
    f.channels = (link.soundFormat & 2u) ? 2 : 1;
    f.samplesPerSecond = link.samplesPerSecond;
    f.bitsPerSample = link.bitsPerSample;
    f.blockAlign = uint16_t(f.channels * f.bitsPerSample / 8);
    f.averageBytesPerSecond = uint32_t(f.channels) * f.samplesPerSecond * f.bitsPerSample / 8;
    return f;
}

// `declared` is the length the link gives; `data` may hold one byte more. Returns 0 without
// touching *out when the header is cut short or the format has a zero byte rate or block size,
// which would break the time arithmetic.
int ParseWaveData(std::span<const uint8_t> data, size_t declared, const SoundSource& link, WaveLayout* out) {
    WaveLayout l;
    if (StartsWithFmt(data)) {
        if (declared < kFmtHeaderBytes || data.size() < kFmtHeaderBytes) return 0;
        const uint8_t* f = data.data() + kFmtFormatOffset;
        l.format.formatTag = LoadLe16(f);
        l.format.channels = LoadLe16(f + 2);
        l.format.samplesPerSecond = LoadLe32(f + 4);
        l.format.averageBytesPerSecond = LoadLe32(f + 8);
        l.format.blockAlign = LoadLe16(f + 12);
        l.format.bitsPerSample = LoadLe16(f + 14);
        l.samplesOffset = kFmtHeaderBytes;
        // The header's count is not trusted beyond the bytes actually read.
        l.sampleBytes = std::min<size_t>(LoadLe32(data.data() + kFmtCountOffset), data.size() - kFmtHeaderBytes);
    } else {
        l.format = LinkWaveFormat(link);
        l.samplesOffset = 0;
        l.sampleBytes = std::min(declared, data.size());
    }
    if (!ValidFormat(l.format)) return 0;
    *out = l;
    return 1;
}

namespace {

int ReadWaveBytes(const SoundSource& link, std::vector<uint8_t>* bytes, WaveLayout* layout) {
    if (link.startBlock == 0 || link.endBlock == 0) return 0;
    uint64_t start = PositionOf(link.startBlock, link.startOffset);
    uint64_t end = PositionOf(link.endBlock, link.endOffset);
    if (end <= start) return 0;
    BookFile file = OpenTextFile(link.subbook);
    if (!file) return 0;
    uint64_t size = file.Size();
    // Testing start first keeps size - start from wrapping around.
    if (start >= size || end - start > size - start) return 0;
    size_t n = size_t(end - start);
    uint8_t head[8];
    if (!file.Seek(start) || !ReadExact(file, head, sizeof head) || !file.Seek(start)) return 0;
    size_t want = n;
    if (std::memcmp(head, "fmt", 3) == 0 && n >= kFmtHeaderBytes) {
        uint8_t count[4];
        if (!file.Seek(start + kFmtCountOffset) || !ReadExact(file, count, 4) || !file.Seek(start)) return 0;
        // The span leaves out the byte at `end`. When the header counts more samples than the span
        // holds, that one byte is read too if the file has it: n 132 and count 101 make want 133,
        // so all 101 sample bytes arrive.
        if (LoadLe32(count) > n - kFmtHeaderBytes && end < size) want = n + 1;
    }
    bytes->assign(want, 0);
    if (!ReadExact(file, bytes->data(), want)) return 0;
    return ParseWaveData(*bytes, n, link, layout);
}

}  // namespace

// Returns 1 on success, 0 for unusable data and 2 when memory runs out, so the caller can report
// the last case by itself.
int ReadWaveData(const SoundSource& link, std::vector<uint8_t>* bytes, WaveLayout* layout) {
    // Opening the file needs memory too, not only the samples.
    try {
        return ReadWaveBytes(link, bytes, layout);
    } catch (const std::bad_alloc&) {
        return 2;
    }
}

// Adds an offset to the link's start, carrying seconds into minutes: start 2:50 plus 0:15 is 3:05.
// Hundredths are ignored.
CdTime CdFromTime(const SoundSource& link, const SoundTime& from) {
    CdTime t;
    t.track = uint8_t(link.track);
    int second = link.startSecond + from.seconds;
    t.minute = uint8_t(link.startMinute + from.minutes + second / 60);
    t.second = uint8_t(second % 60);
    return t;
}

// The end is the start plus the length, so the same carry applies.
CdTime CdToTime(const SoundSource& link) {
    SoundTime length;
    length.minutes = link.lengthMinute;
    length.seconds = link.lengthSecond;
    return CdFromTime(link, length);
}

// A position before the link's start counts as zero elapsed.
SoundTime CdElapsed(const SoundSource& link, const CdTime& p) {
    SoundTime t;
    int seconds = (p.minute * 60 + p.second) - (link.startMinute * 60 + link.startSecond);
    if (seconds < 0) return t;
    t.minutes = uint8_t(seconds / 60);
    t.seconds = uint8_t(seconds % 60);
    return t;
}

// The devices are borrowed, not owned, and must outlive the player, whose destructor still calls
// them. Returns null on failure; a message is shown just for lack of memory.
std::unique_ptr<SoundPlayer> CreateSoundPlayer(const SoundSource& link, WaveOutput* wave, CdAudio* cd) {
    std::unique_ptr<SoundPlayer> p(new (std::nothrow) SoundPlayer());
    if (!p) {
        ReportString(kStrNoMemory);
        return nullptr;
    }
    p->link_ = link;
    if (link.mediaKind == kMediaWave) {
        if (!wave) return nullptr;
        int r = ReadWaveData(link, &p->buffer_, &p->layout_);
        if (r == 2) ReportString(kStrNoMemory);
        if (r != 1) return nullptr;
        p->headerOffset_ = 0;
        p->headerLength_ = p->layout_.sampleBytes;
        p->playState_ = kPlayOpen;
        if (!wave->Supports(p->layout_.format) || !wave->Open(p->layout_.format)) return nullptr;
        // Set after Open succeeds, so a player dropped on an earlier return does not close a
        // device it never opened. cd_ follows the same rule.
        p->wave_ = wave;
        return p;
    }
    if (link.mediaKind == kMediaCdAudio) {
        char letter = DriveLetter(link);
        if (!cd || letter == 0 || !cd->Open(letter)) return nullptr;
        p->cd_ = cd;
        p->playState_ = kPlayOpen;
        return p;
    }
    return nullptr;
}

SoundPlayer::~SoundPlayer() {
    if (wave_) {
        // buffer_ is freed after this body ends, so the device is reset and closed while the
        // samples still exist.
        wave_->Reset();
        wave_->Close();
    }
    if (cd_ && playState_ != kPlayClosed) {
        if (playState_ != kPlayOpen) cd_->Stop();
        cd_->Close();
    }
    playState_ = kPlayClosed;
}

void ReleaseSoundPlayer(std::unique_ptr<SoundPlayer>& player) { player.reset(); }

// Without a start time, a paused player resumes and any other starts from the beginning; with one,
// it plays from there even if paused. Returns 0 when the device refuses.
int SoundPlayer::Play(const SoundTime* from) {
    if (wave_) {
        if (!from && playState_ == kPlayPaused) {
            playState_ = kPlaying;
            wave_->Restart();
            return 1;
        }
        if (playState_ == kPlaying || playState_ == kPlayPaused) wave_->Reset();
        size_t offset = 0;
        if (from) {
            uint64_t o = uint64_t(from->minutes * 60 + from->seconds) * layout_.format.averageBytesPerSecond;
            // A start past the end is cut to the end, so the remaining length cannot wrap around.
            offset = size_t(std::min<uint64_t>(o, layout_.sampleBytes));
        }
        headerOffset_ = offset;
        headerLength_ = layout_.sampleBytes - offset;
        if (!wave_->Write(buffer_.data() + layout_.samplesOffset + offset, headerLength_)) return 0;
        playState_ = kPlaying;
        return 1;
    }
    if (cd_) {
        if (playState_ == kPlayClosed) return 0;
        SoundTime zero;
        CdTime start = CdFromTime(link_, from ? *from : zero);
        CdTime to = CdToTime(link_);
        bool resume = !from && playState_ == kPlayPaused;
        // A null start tells the drive to resume, yet the end is still passed.
        if (!cd_->Play(resume ? nullptr : &start, to)) return 0;
        playState_ = kPlaying;
        return 1;
    }
    return 0;
}

void SoundPlayer::Pause() {
    if (playState_ != kPlaying) return;
    if (wave_) wave_->Pause();
    if (cd_) cd_->Pause();
    playState_ = kPlayPaused;
}

// Going back to kPlayOpen makes the next Play begin at the start instead of resuming.
void SoundPlayer::Stop() {
    if (playState_ != kPlaying && playState_ != kPlayPaused) return;
    if (wave_) wave_->Reset();
    if (cd_) cd_->Stop();
    playState_ = kPlayOpen;
}

void SoundPlayer::Position(SoundTime* elapsed, SoundTime* total) {
    *elapsed = SoundTime{};
    *total = SoundTime{};
    if (wave_) {
        uint64_t played = 0;
        if (!wave_->Position(&played)) return;
        // sampleBytes - headerLength_ is the part skipped by the last Play. Starting 441000 bytes
        // in with 88200 played gives 529200, which is 6 seconds at 88200 a second.
        uint64_t bytes = uint64_t(layout_.sampleBytes) - headerLength_ + played;
        *elapsed = SoundTimeOfBytes(bytes, layout_.format.averageBytesPerSecond);
        *total = SoundTimeOfBytes(layout_.sampleBytes, layout_.format.averageBytesPerSecond);
        return;
    }
    if (cd_) {
        CdTime now;
        if (cd_->Position(&now)) *elapsed = CdElapsed(link_, now);
        total->minutes = link_.lengthMinute;
        total->seconds = link_.lengthSecond;
    }
}

std::string FormatSoundTime(const SoundTime& e, const SoundTime& t) {
    char text[40];
    std::snprintf(text, sizeof text, "%02d:%02d / %02d:%02d", e.minutes, e.seconds, t.minutes, t.seconds);
    return text;
}

// Closing takes two ticks: the one that reaches the end sets *endFlag and can still show the final
// time, and the next asks to close. The caller must keep the flag between ticks.
SoundTickResult SoundWindowTick(SoundPlayer& player, bool* endFlag) {
    SoundTickResult r;
    if (*endFlag) {
        r.close = true;
        return r;
    }
    SoundTime elapsed, total;
    player.Position(&elapsed, &total);
    if (CompareSoundTime(elapsed, total) >= 0) *endFlag = true;
    int seconds = total.minutes * 60 + total.seconds;
    // Totals under one second stop here, which also avoids dividing by zero below.
    if (seconds == 0) return r;
    r.update = true;
    r.text = FormatSoundTime(elapsed, total);
    r.progress = (elapsed.minutes * 60 + elapsed.seconds) * kSoundProgressRange / seconds;
    return r;
}

// A jump past the end is ignored: at 0:57 of 1:00 nothing happens. Otherwise playback starts at
// the new time, even from pause.
void SoundFastForward(SoundPlayer& player) {
    SoundTime elapsed, total;
    player.Position(&elapsed, &total);
    if (total.minutes == 0 && total.seconds == 0) return;
    SoundTime next = SoundTimePlusFive(elapsed);
    if (CompareSoundTime(next, total) > 0) return;
    player.Play(&next);
}

void SoundRewind(SoundPlayer& player) {
    SoundTime elapsed, total;
    player.Position(&elapsed, &total);
    if (total.minutes == 0 && total.seconds == 0) return;
    SoundTime next = SoundTimeMinusFive(elapsed);
    player.Play(&next);
}
