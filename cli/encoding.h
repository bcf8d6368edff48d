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

// A search word in UTF-8 as Shift JIS for the books: accented Latin letters
// are taken as their base letters (naïve, café), and the JIS X 0208
// characters that code page 932 knows under other code points (〜 ‖ − ¢ £ ¬ —)
// as those. False when a character is left that the books' character set
// cannot hold, or the word is not UTF-8; *problem then names it.
bool SearchWordToSjis(std::string_view utf8, std::string* out, std::string* problem);

// The UTF-8 form of one Shift JIS character (lead, trail; trail 0 for a
// single byte), or an empty string when it is none.
const std::string& SjisCharToUtf8(unsigned char lead, unsigned char trail);
