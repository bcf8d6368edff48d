/*
 * Converts by calling the Windows function twice, first without a buffer to learn the length, then
 * into a string of exactly that size. Lengths are passed explicitly, so no terminator is counted
 * in the result. Empty input and a failed measuring call give an empty string, or false from
 * ExactCp932.
 */
#include "platform/win/cp932.h"

#include <windows.h>

#include <cstring>
#include <utility>

namespace {
constexpr UINT kShiftJisCodePage = 932;
}

std::wstring Cp932ToWide(const std::string& text) {
    size_t length = ::strnlen(text.c_str(), text.size());
    if (length == 0) return {};
    int count = ::MultiByteToWideChar(kShiftJisCodePage, 0, text.data(), int(length), nullptr, 0);
    if (count <= 0) return {};
    std::wstring wide(size_t(count), L'\0');
    ::MultiByteToWideChar(kShiftJisCodePage, 0, text.data(), int(length), wide.data(), count);
    return wide;
}

std::string WideToCp932(const std::wstring& text) {
    if (text.empty()) return {};
    int count = ::WideCharToMultiByte(kShiftJisCodePage, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    if (count <= 0) return {};
    std::string narrow(size_t(count), '\0');
    ::WideCharToMultiByte(kShiftJisCodePage, 0, text.data(), int(text.size()), narrow.data(), count, nullptr, nullptr);
    return narrow;
}

bool ExactCp932(const std::wstring& text, std::string* out) {
    if (text.empty()) return false;
    BOOL usedDefault = FALSE;
    // Without best-fit matching, a character that has no exact form sets usedDefault instead of
    // becoming a lookalike. *out is written only after both passes succeed, so it keeps its old
    // value on false.
    int count = ::WideCharToMultiByte(kShiftJisCodePage, WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()), nullptr,
                                      0, nullptr, &usedDefault);
    if (count <= 0 || usedDefault) return false;
    std::string narrow(size_t(count), '\0');
    ::WideCharToMultiByte(kShiftJisCodePage, WC_NO_BEST_FIT_CHARS, text.data(), int(text.size()), narrow.data(), count,
                          nullptr, &usedDefault);
    if (usedDefault) return false;
    *out = std::move(narrow);
    return true;
}

std::wstring Utf8ToWide(const std::string& utf8) {
    if (utf8.empty()) return {};
    // With this flag a malformed sequence makes the call return 0 instead of being replaced.
    int count = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
    if (count <= 0) return {};
    std::wstring wide(size_t(count), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), wide.data(), count);
    return wide;
}
