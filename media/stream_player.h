// Playing a stream: the timer tick that runs the cues' events, the event
// operations, variables and conditions, the call stack, clickable areas and
// scene changes. Drawing, sound and the windows go through the device
// interfaces; the stream window forwards its timer, paint, mouse and command
// 40094 here.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/media_devices.h"
#include "media/stream.h"
#include "resources/resource.h"

struct Subbook;

constexpr int kStreamTimerMs = 5;
constexpr int kStreamRunning = 2;
constexpr uint32_t kCmdStreamJumpHit = IDM_FROM_STREAM;         // to the bound frame, with a heap SearchHit
constexpr uint32_t kCmdStreamPlayFrom = IDM_STREAM_SET_OFFSET;  // to the stream frame, with a stream position

// Results of an event operation.
constexpr int kResultStop = 0;
constexpr int kResultContinue = 1;
constexpr int kResultCueChanged = 2;   // bit 1
constexpr int kResultSwapScenes = 4;   // bit 2
constexpr int kResultClose = 64;

// The random generator of the presentation: values 0-32767.
class StreamRandom {
public:
    void Seed(uint32_t seed) { state_ = seed; }
    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return int((state_ >> 16) & 0x7FFF);
    }

private:
    uint32_t state_ = 1;
};

// Conditions on a variable: 0 always, 1 > 0, 2 >= 0, 3 == 0, 4 != 0, 5 <= 0, 6 < 0, others always.
bool StreamCondition(int condition, int64_t value);
// The arithmetic operations, 64-bit signed and wrapping; a zero divisor leaves
// the destination unchanged.
int64_t StreamArithmetic(StreamOp op, int64_t destination, int64_t source);
// VarRandom for generator value r: with a variable source (r * low 32 bits) /
// 32767 in signed 32 bits; with an immediate r / (32767 / (low 32 bits + 1)),
// a zero divisor counting as 1; sign-extended.
int64_t StreamRandomValue(int r, bool immediate, int64_t source);

struct StreamCallFrame {
    const Subbook* subbook = nullptr;
    uint32_t cueStart = 0;
    int place = 0;  // 1 sequential events, 2 timed events, 0 elsewhere (a clickable area)
    int index = 0;
    PaletteSource palette;  // empty: none
};

class StreamPlayer {
public:
    StreamPlayer(StreamHost& host, StreamCanvas& canvas, WaveOutput* wave, CdAudio* cd);
    ~StreamPlayer();
    StreamPlayer(const StreamPlayer&) = delete;
    StreamPlayer& operator=(const StreamPlayer&) = delete;

    // Opens the subbook's stream (closing one that plays), loads its first
    // scene and starts. 0 when the stream file cannot be opened; a first
    // scene that cannot be read leaves the stream open and still. `bookList`
    // is the list jumps into other books search (null: the program's list).
    int Open(const Subbook* subbook, const Subbook* bookList = nullptr);
    void Close();
    bool IsOpen() const { return open_; }

    void OnTimer();                       // timer 2, every 5 ms
    // The back buffer and the clickable areas. A transition under way draws
    // all it has shown again on its next tick.
    void Paint();
    // Whether a clickable area of the current cue contains the point (the
    // view shows the link cursor there).
    bool AreaAt(int x, int y);
    void MouseMove(int x, int y);
    void ButtonDown(int x, int y);
    void ButtonUp(int x, int y);
    void PlayFrom(uint32_t position);     // command 40094

    // State, for the windows and for tests.
    bool TimerRunning() const { return timerRunning_; }
    int PlayState() const { return playState_; }
    int64_t Variable(int i) const { return (i >= 0 && i < kStreamVariableCount) ? variables_[size_t(i)] : 0; }
    void SetVariable(int i, int64_t v) {
        if (i >= 0 && i < kStreamVariableCount) variables_[size_t(i)] = v;
    }
    const StreamFile& File() const { return file_; }
    StreamScene& CurrentScene() { return *current_; }
    StreamScene& SpareScene() { return *spare_; }
    StreamCue* CurrentCue();
    size_t CallDepth() const { return callStack_.size(); }
    const std::vector<PaletteEntry>& Palette() const { return palette_; }
    const Subbook* Stream() const { return subbook_; }

private:
    void Start();
    void StopTimer();
    void SwapScenes();
    bool StopsTick(int result);
    int Dispatch(StreamEvent& e, int place, int index);
    int LoadAndCompile(StreamScene* scene, uint32_t p);
    int JumpWithin(uint32_t p);
    int Jump(StreamEvent& e);
    int Call(StreamEvent& e, int place, int index);
    int Return(StreamEvent& e);
    int QueueNextSounds(StreamEvent& e);
    int NextCue(StreamEvent& e);
    int ReadAhead();
    int PlaySound(const StreamSound* sound);
    void CloseSoundPlayer();
    bool OpenWaveFor(const WaveFormat& format);
    void WriteCueSounds(StreamCue* cue);
    void StartCueSounds(StreamCue* cue);
    void MarkQueued(const StreamSound* sound);
    void InstallPaletteSource(const PaletteSource& source);
    DibImage StreamDib(const StreamPicture& picture);
    void DrawEffect(StreamEvent& e);
    void DrawAreas();
    // The cue is no longer current: its areas go back to idle, and the frames
    // or pictures they drew on the view go with the next repaint.
    void LeaveCue(StreamCue* cue);
    void FillBoth(MediaColour colour);
    void ResetSceneBuffer(StreamScene* scene);

    StreamHost& host_;
    StreamCanvas& canvas_;
    WaveOutput* wave_;
    CdAudio* cd_;
    const Subbook* subbook_ = nullptr;
    const Subbook* bookList_ = nullptr;
    bool open_ = false;
    bool closing_ = false;
    bool busy_ = false;
    bool timerRunning_ = false;
    bool closePending_ = false;
    int playState_ = 0;
    uint32_t lastTick_ = 0;
    StreamRandom random_;
    StreamFile file_;
    StreamScene scenes_[2];
    StreamScene* current_ = &scenes_[0];
    StreamScene* spare_ = &scenes_[1];
    std::array<int64_t, kStreamVariableCount> variables_{};
    std::vector<PaletteEntry> palette_;
    PaletteSource savedPalette_;
    std::vector<uint8_t> dibScratch_;  // header and colour table handed to the canvas
    std::vector<StreamCallFrame> callStack_;
    // the sound player
    int soundState_ = 0;  // 0 closed, 1 open, 2 playing
    int soundKind_ = 0;   // 1 CD audio, 2 wave
    WaveFormat waveFormat_;  // the format the wave device was opened with
    const StreamSound* soundPlaying_ = nullptr;
    bool queued_[2] = {false, false};  // scenes_[i] has samples on the wave device
    char drive_[3] = {};
};
