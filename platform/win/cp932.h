// Conversions between the program's Shift JIS text and the UTF-16 of the W APIs.
#pragma once
#include <string>

// Shift JIS (code page 932) to UTF-16; stops at an embedded NUL.
std::wstring Cp932ToWide(const std::string& text);
// UTF-16 to Shift JIS; characters without a code page 932 form become '?'.
std::string WideToCp932(const std::wstring& text);
