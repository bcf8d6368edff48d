// Replacements for a book's external characters, from a map file of the
// tab-separated form other viewers use: "hA121<TAB>u00E9" (h: narrow,
// z: wide; then the Unicode code point, several joined with ','). Lines that
// start with '#' and columns after the second are ignored.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

class GaijiMap {
public:
    // Reads a map file; false with a message (line number, what is wrong)
    // when it cannot be read or a line is malformed.
    bool Load(const std::string& path, std::string* error);
    // Parses map text (the contents of a file).
    bool Parse(const std::string& text, std::string* error);
    // UTF-8 replacement of a code, or null.
    const std::string* Find(bool narrow, uint16_t code) const;
    size_t size() const { return map_.size(); }

private:
    std::unordered_map<uint32_t, std::string> map_;  // (narrow << 16) | code
};

// Appends the UTF-8 form of a code point (nothing for invalid ones).
void AppendUtf8(uint32_t codePoint, std::string* out);
