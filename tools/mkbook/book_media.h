// What mkbook's builders share: the failure they throw, Shift JIS text and
// titles, and the media made from the source (tones, BMP pictures).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkbook/dictionary_source.h"

namespace mkbook {

using Bytes = std::vector<uint8_t>;

struct Failure {
    std::string message;
};

constexpr int kSampleRate = 22050;
constexpr int kNoteMilliseconds = 150;

// UTF-8 to Shift JIS; throws a Failure naming the text that has no form there.
std::string Sjis(const std::string& utf8);
// Two-byte characters only: ASCII becomes its full-width form (a space the
// ideographic space). Book titles and stream captions are stored so.
std::string WideTitle(const std::string& utf8);

// 16-bit mono samples at kSampleRate: the notes one after another, each faded in and out.
Bytes ToneSamples(const Sound& sound);

// Pixel size of a picture: its cells times its scale.
int PictureWidth(const Picture& picture);
int PictureHeight(const Picture& picture);
// A 24-bit BMP file (bottom-up rows, 4-byte aligned).
Bytes ColourBmp(const Picture& picture);
// An 8-bit BMP file whose colour table is `palette` (0xRRGGBB each): every
// colour of the picture must be in it.
Bytes IndexedBmp(const Picture& picture, const std::vector<uint32_t>& palette);

}  // namespace mkbook
