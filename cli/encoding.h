// Conversions between the program's Shift JIS and the terminal's UTF-8.
#pragma once
#include <string>
#include <string_view>

#include "platform/sjis.h"

// Shift JIS (code page 932) to UTF-8. A byte sequence that is no character
// becomes U+FFFD; a lead byte at the end is dropped.
std::string SjisToUtf8(std::string_view sjis);

// UTF-8 to Shift JIS. Characters without a Shift JIS form become '?'.
// Returns false when the input is not valid UTF-8 or something was replaced.
bool Utf8ToSjis(std::string_view utf8, std::string* out);

// The UTF-8 form of one Shift JIS character (lead, trail; trail 0 for a
// single byte), or an empty string when it is none.
const std::string& SjisCharToUtf8(unsigned char lead, unsigned char trail);
