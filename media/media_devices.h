// The small interfaces through which the platform-free multimedia core drives
// the screen, the wave-output device, CD audio and its windows. The Win32
// windows implement them by executing each call; tests implement them with
// recording fakes. Nothing here decides anything: every choice (what to draw
// where, which bytes to play, when to stop) is made by the core.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct SearchHit;

struct MediaRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const MediaRect&) const = default;
};

struct MediaColour {
    uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const MediaColour&) const = default;
};

// One entry of a logical palette (red, green, blue, flags).
struct PaletteEntry {
    uint8_t red = 0, green = 0, blue = 0, flags = 0;
    bool operator==(const PaletteEntry&) const = default;
};

// PCM wave format, the fields of WAVEFORMATEX without cbSize (always 0).
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    bool operator==(const WaveFormat&) const = default;
};

// The Win32 side copies these field by field or as PALETTEENTRY / PCMWAVEFORMAT.
static_assert(sizeof(PaletteEntry) == 4, "PALETTEENTRY layout");
static_assert(sizeof(WaveFormat) == 16, "PCMWAVEFORMAT layout");

// A device-independent bitmap held in a buffer the core keeps alive: the info
// header (40 bytes or more) and a colour table, then the pixel bits.
struct DibImage {
    const uint8_t* header = nullptr;  // BITMAPINFOHEADER
    size_t headerSize = 0;            // biSize
    const uint8_t* colours = nullptr; // RGBQUAD entries (blue, green, red, reserved)
    uint32_t colourCount = 0;         // entries at `colours`; the bitmap info carries exactly these
    const uint8_t* bits = nullptr;
    size_t bitsSize = 0;
    int width = 0;
    int height = 0;                   // as stored: negative for top-down rows
};

// ---- Sound devices ----------------------------------------------------------

// The wave-output device (the wave mapper). Its notifications go to the
// window the device was made for; the core does not handle them.
class WaveOutput {
public:
    virtual ~WaveOutput() = default;
    // Whether the device can play the format (a query; nothing is opened).
    virtual bool Supports(const WaveFormat& format) = 0;
    virtual bool Open(const WaveFormat& format) = 0;
    virtual bool IsOpen() const = 0;
    // Prepares one buffer header over the bytes and queues it; on failure the
    // header is unprepared again. The bytes stay valid until Reset or Close.
    virtual bool Write(const uint8_t* samples, size_t count) = 0;
    // Stops playing and hands every queued buffer back unprepared; the
    // position starts again from 0.
    virtual void Reset() = 0;
    virtual void Pause() = 0;
    virtual void Restart() = 0;
    // Bytes played since the last Open or Reset.
    virtual bool Position(uint64_t* bytes) = 0;
    // Resets and closes; nothing when it is not open.
    virtual void Close() = 0;
};

// Track, minute, second, frame: the CD-audio time format.
struct CdTime {
    uint8_t track = 0, minute = 0, second = 0, frame = 0;
    bool operator==(const CdTime&) const = default;
};

// The CD-audio device of the media control interface, opened with a drive
// letter (A-Z only; the core never hands over a path) and set to the
// tracks-minutes-seconds-frames time format.
class CdAudio {
public:
    virtual ~CdAudio() = default;
    // Opens the device for "X:" and sets the time format; on failure
    // nothing stays open.
    virtual bool Open(char driveLetter) = 0;
    // Plays from `from` (or from where it was paused when null) to `to`;
    // no completion notification.
    virtual bool Play(const CdTime* from, const CdTime& to) = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;  // waits for the stop
    virtual bool Position(CdTime* now) = 0;
    virtual void Close() = 0;  // waits for the close
};

// ---- Stream drawing ------------------------------------------------------------

// The two drawing surfaces of a stream: the view on the screen and the back
// buffer that keeps the finished picture (picture size, from the stream's
// control body).
enum class StreamSurface { kView, kBackBuffer };

class StreamCanvas {
public:
    virtual ~StreamCanvas() = default;
    // Makes (or remakes) both surfaces width x height, filled black.
    virtual void Resize(int width, int height) = 0;
    // Stretches the whole DIB into `target`.
    virtual void StretchPicture(StreamSurface surface, const DibImage& image, MediaRect target) = 0;
    // Copies `source` (picture pixels, top-left origin) 1:1 to (x, y).
    virtual void DrawPicturePart(StreamSurface surface, const DibImage& image, MediaRect source,
                                 int x, int y) = 0;
    virtual void Fill(StreamSurface surface, MediaRect area, MediaColour colour) = 0;
    // rect of the view = (picture AND pattern) OR (back buffer AND NOT pattern);
    // the picture's top-left lies at the rectangle's origin.
    virtual void Dissolve(const DibImage& image, MediaRect area, int pattern) = 0;
    // The whole view = view AND NOT pattern.
    virtual void FadeView(int pattern) = 0;
    // Keeps a copy of the whole back buffer (the old window contents).
    virtual void SaveBackBuffer() = 0;
    // Copies `source` of the saved copy 1:1 to (x, y) of the view.
    virtual void DrawSaved(MediaRect source, int x, int y) = 0;
    // Copies `area` of the back buffer to the same place of the view.
    virtual void CopyBackBuffer(MediaRect area) = 0;
    // Makes the palette the stream palette, selected and realized in both surfaces.
    virtual void SetPalette(const PaletteEntry* entries, size_t count) = 0;
    // A frame `thickness` pixels wide drawn just outside `area`, on the view.
    virtual void FrameOutside(MediaRect area, MediaColour colour, int thickness) = 0;
    // Asks for a repaint of the view without erasing.
    virtual void Invalidate() = 0;
};

// The stream's windows and clock.
class StreamHost {
public:
    virtual ~StreamHost() = default;
    virtual uint32_t TickCount() = 0;       // milliseconds
    virtual void StartTimer(int periodMs) = 0;
    virtual void StopTimer() = 0;
    virtual void SetTitle(const std::string& sjisTitle) = 0;
    // Sends command 40093 with the hit to the bound frame, which from then on
    // owns it. False (hit dropped) when that frame no longer exists.
    virtual bool SendBookJump(std::unique_ptr<SearchHit> hit) = 0;
    // Closes the stream window: the core calls it as its very last action of
    // a timer tick or click and only returns afterwards, so the window may
    // destroy the player during the call (or post itself a close).
    virtual void CloseStreamWindow() = 0;
};
