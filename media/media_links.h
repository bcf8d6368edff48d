// The fields of picture and sound marks that the multimedia readers use, as
// the text reader fills them in its link records.
#pragma once
#include <cstdint>

struct Subbook;

constexpr int kMediaMonochrome = 1;  // picture link media kind
constexpr int kMediaColour = 2;
constexpr int kMediaCdAudio = 1;     // sound link media kind
constexpr int kMediaWave = 2;

struct PictureSource {
    int mediaKind = 0;            // 1 monochrome, 2 colour
    uint16_t pictureNumber = 0;
    uint16_t width = 0;           // monochrome only, dots
    uint16_t height = 0;
    const char* caption = nullptr;
    uint32_t block = 0;           // data position
    uint16_t offset = 0;
    const Subbook* subbook = nullptr;  // the book holding the picture
};

struct SoundSource {
    int mediaKind = 0;            // 1 CD audio, 2 wave data
    // CD audio
    char drive[4] = {};           // "X:" and a terminating zero
    uint16_t track = 0;
    uint8_t startMinute = 0, startSecond = 0, startFrame = 0;
    uint8_t lengthMinute = 0, lengthSecond = 0, lengthFrame = 0;
    // wave data
    uint32_t soundFormat = 0;     // bit 1: two channels
    uint16_t bitsPerSample = 0;
    uint16_t samplesPerSecond = 0;
    uint32_t startBlock = 0;
    uint16_t startOffset = 0;
    uint32_t endBlock = 0;
    uint16_t endOffset = 0;
    const Subbook* subbook = nullptr;
};

struct LinkRecord;
// The fields of a text reader's picture or sound record; a record of another
// kind gives media kind 0 (which every reader refuses).
PictureSource PictureSourceFromLink(const LinkRecord& link);
SoundSource SoundSourceFromLink(const LinkRecord& link);
