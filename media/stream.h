// Stream files: multimedia presentations of scenes whose scripts place
// pictures with transition effects, play sounds, define clickable areas,
// compute with variables and jump. This file holds the records, the reading of
// the file and its scenes, and the script compiler; stream_player.h runs them.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "media/media_devices.h"
#include "platform/file.h"

struct Subbook;

constexpr int kStreamVariableCount = 21;
constexpr int kStreamCallDepth = 16;
constexpr size_t kStreamControlBodySize = 128;
constexpr uint32_t kSelectionViewWidth = 640, kSelectionViewHeight = 480;
constexpr uint32_t kMaxStreamViewSize = 4096;
constexpr uint32_t kSelectionSceneOffset = 12;

enum class StreamOp : uint8_t {
    kNone,
    kShowPicture, kKeepPicture, kDissolvePicture, kWipePicture, kRevealPicture, kPushPicture,
    kSlidePicture, kMosaicPicture, kBlockPicture,
    kFillWindow, kFadeToBlack, kInstallPalette, kSetStreamTitle,
    kPlayStreamSound, kQueueNextSounds, kNextCue, kReadAheadScene,
    kJumpTo, kCallTo, kReturnFrom, kCloseStream,
    kVarAdd, kVarSub, kVarMul, kVarDiv, kVarSet, kVarRandom,
};
const char* StreamOpName(StreamOp op);

// A BMP inside a scene buffer, with the script's rectangle.
struct StreamPicture {
    int16_t x = 0, y = 0, width = 0, height = 0;
    const uint8_t* header = nullptr;  // the info header inside the scene buffer
    uint32_t headerSize = 0;
    const uint8_t* bits = nullptr;
    size_t bitsSize = 0;
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;        // as stored
    size_t tableEntries = 0;          // colour-table entries stored before the bits
    int PixelHeight() const { return pictureHeight < 0 ? -pictureHeight : pictureHeight; }
};

// A copy of an info header with its colour table (the palette source).
struct PaletteSource {
    std::vector<uint8_t> bytes;  // the header (biSize bytes) then the colour table
};

struct StreamCue;

struct StreamSound {
    int kind = 0;  // 1 CD audio, 2 wave
    // CD audio
    uint8_t track = 0, startMinute = 0, startSecond = 0, startFrame = 0;
    uint8_t lengthMinute = 0, lengthSecond = 0, lengthFrame = 0;
    // wave
    int cueIndex = -1;  // the owning cue
    const uint8_t* samples = nullptr;
    size_t sampleBytes = 0;
    WaveFormat format;
    uint32_t LengthMs() const;
};

struct StreamEvent {
    uint32_t duration = 0;  // sequential events, ms
    uint32_t start = 0;     // timed events, ms from the cue's start
    uint32_t elapsed = 0;
    StreamOp op = StreamOp::kNone;
    bool done = false;
    // parameters
    int variant = 0;
    const StreamPicture* picture = nullptr;
    const PaletteSource* palette = nullptr;  // InstallPalette, FillWindow
    int colourIndex = -1;                    // FillWindow: -1 black
    const std::string* caption = nullptr;
    const StreamSound* sound = nullptr;
    uint32_t target = 0;     // stream position of a jump or call
    int book = 0;            // book number of a jump (0: this stream)
    int condition = 0;
    int variable = 0;        // condition variable (0: always)
    int destination = 0, source = 0;
    bool immediate = false;
    int64_t value = 0;
    // drawing progress of an effect across ticks
    int shown = 0;
    bool started = false;
};

struct StreamHotArea {
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t flags = 0;  // bit 0 normal picture over, 1 frame over, 2 pressed picture, 3 frame pressed
    int32_t state = 0;  // 0 idle, 1 pointer over, 2 pressed, 3 fixed
    const StreamPicture* normal = nullptr;
    const StreamPicture* pressed = nullptr;
    StreamEvent event;
};

struct StreamCue {
    int32_t mode = 0;  // 0 timed, 1 immediate
    uint32_t start = 0, end = 0;
    int current = -1;  // current sequential event; -1 unset
    std::vector<StreamEvent> sequential;
    std::vector<StreamEvent> timed;
    int fired = 0;
    int16_t endBehaviour = 2;  // 1 stop, 2 continue, 3 chain into the next cue
    std::vector<StreamHotArea> areas;
    std::vector<const StreamSound*> sounds;
    int soundCursor = -1;  // -1 unset
    bool nextSoundsQueued = false;
    bool Contains(uint32_t p) const { return start <= p && p < end; }
};

struct NextRecord {
    int first = 0;
    uint32_t block = 0;
    int offset = 0;
    uint32_t value3 = 0;
    int value4 = 0;
    uint32_t value5 = 0;
    int value6 = 0;
};

struct StreamScene {
    int tableIndex = -1;
    uint32_t position = 0;
    uint32_t size = 0;
    std::vector<uint16_t> script;  // native order, trailing zero words dropped
    bool hasNext = false;
    NextRecord next;
    std::vector<uint8_t> buffer;   // the whole scene chunk
    bool loaded = false;
    // resources: kept alive while the scene is loaded, released by ResetScene
    std::deque<StreamPicture> pictures;
    std::deque<StreamSound> sounds;
    std::deque<std::string> captions;
    std::deque<PaletteSource> palettes;
    int currentCue = -1;
    std::vector<StreamCue> cues;
    bool Contains(uint32_t p) const { return loaded && position <= p && p - position < size; }
};
void ResetScene(StreamScene* scene);
// Clears the play state of a cue: elapsed times, done flags, current event,
// fired count, sound cursor and queued flag.
void ResetCue(StreamCue* cue);
// Index of the cue with start <= p < end, else 0 (-1 when there are no cues).
int CueContaining(const StreamScene& scene, uint32_t p);

struct SceneTableEntry {
    int valueA = 0, valueB = 0;
    uint32_t offset = 0;
};

struct StreamFile {
    BookFile file;
    uint64_t fileSize = 0;
    bool isStrm = false;  // "strm" (true) or "slct"
    std::array<uint8_t, kStreamControlBodySize> controlBody{};
    uint32_t sceneCount = 0;
    uint32_t width = 0, height = 0;
    uint32_t controlValue = 0;
    std::vector<SceneTableEntry> table;
    size_t sceneCapacity = 0;  // bytes of the largest scene
};

// The stream file of a subbook: path + "\stream\Select" for the book's
// selection subbook (the d-th entry of its CATALOGS, d = bcdField1 mod 10),
// else path + "\stream\play".
std::string StreamFilePath(const Subbook* subbook);
int IsSelectionSubbook(const Subbook* subbook);

// 1 on success. Checks "WING", the kind, "cntl" and "tabl"; the table against
// the real file size (entries ascending and inside the file, at least one);
// the view size 1-4096.
int OpenStreamFile(const std::string& path, StreamFile* stream);
// Reads the scene containing stream position p into the buffer (resetting it).
int LoadScene(StreamFile& stream, StreamScene* scene, uint32_t p);
// The next scene's position: 0 when there is none (no record, block 0 or position 0).
uint32_t NextScenePosition(const StreamScene& scene);
// First scene's position: the first table entry, or 12 for "slct".
uint32_t FirstScenePosition(const StreamFile& stream);

// What the compiler needs of the stream that plays.
struct CompileContext {
    bool isStrm = true;
    bool paletteInstalled = false;  // a palette source has been saved already
};
// Compiles the scene's script into cues; 1 on success, 0 leaves the scene
// without cues (and fails the scene).
int CompileScene(const CompileContext& context, StreamScene* scene);

// A picture at stream position p inside the scene (8 skipped bytes, then a
// whole BMP file inside the buffer); null when there is none.
const StreamPicture* FindScenePicture(StreamScene* scene, uint32_t p);
