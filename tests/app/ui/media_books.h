// A book of broken and unusual media for the picture and sound windows'
// UI tests, written by the driver itself into a directory.
#pragma once
#include <string>

namespace ui {

constexpr wchar_t kOddMediaTitle[] = L"不正な絵と音（テスト用）";
// Entry "ばっど": a BMP with a wrong magic, a JPEG, a zero-sized monochrome
// picture, a refused table entry, a BMP whose bits lie beyond it, a wave
// whose "fmt" chunk is short, one with zero rates, one whose end lies before
// its start, and a CD-audio track: one mark per line in this order.
// Entry "ながい": one wave sound of 44,000,000 sample bytes (16-bit stereo,
// 44100 Hz: 4:09), whose samples are (i * 7 + 3) mod 256.
constexpr int kOddPictureMarks = 5;
constexpr int kOddSoundMarks = 4;
constexpr unsigned kLongSoundBytes = 44000000;

// Writes the book under `directory` (a Windows path, created); false on failure.
bool WriteOddMediaBook(const std::string& directory);

}  // namespace ui
