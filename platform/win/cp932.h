// Conversions between the program's Shift JIS text and the UTF-16 of the W
// APIs, and from the UTF-8 of gaiji maps.
#pragma once
#include <string>

// Shift JIS (code page 932) to UTF-16; stops at an embedded NUL.
std::wstring Cp932ToWide(const std::string& text);
// UTF-16 to Shift JIS; characters without a code page 932 form become '?'.
std::string WideToCp932(const std::wstring& text);
// The Shift JIS form of text whose every character has an exact one (no
// nearest match, no replacement character); false when some has none.
bool ExactCp932(const std::wstring& text, std::string* out);
// UTF-8 to UTF-16; empty when the text is not valid UTF-8.
std::wstring Utf8ToWide(const std::string& utf8);
