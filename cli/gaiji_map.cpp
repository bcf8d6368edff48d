/*
 * Reads a text table of replacements into a hash map and answers lookups from it. Load takes in
 * the whole file and hands it to Parse, which adds one entry per valid line; Find then returns a
 * pointer to the string stored in the map, not a copy. Parsing adds to what is already there, and
 * a later line for the same code replaces the earlier one.
 */
#include "cli/gaiji_map.h"

#include <fstream>
#include <sstream>

namespace {

// Reads the half-open range from begin to end. One to six digits are accepted, enough for 10FFFF
// and too few to overflow; *value is untouched on failure.
bool ParseHex(const std::string& s, size_t begin, size_t end, uint32_t* value) {
    if (begin >= end || end - begin > 6) return false;
    uint32_t v = 0;
    for (size_t i = begin; i < end; ++i) {
        char c = s[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return false;
        v = v * 16 + uint32_t(d);
    }
    *value = v;
    return true;
}

}  // namespace

void AppendUtf8(uint32_t cp, std::string* out) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
    // Each form stores six bits per continuation byte: U+00E9 becomes 0xC0 | 3 and 0x80 | 0x29,
    // that is C3 A9.
    if (cp < 0x80) {
        *out += char(cp);
    } else if (cp < 0x800) {
        *out += char(0xC0 | (cp >> 6));
        *out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out += char(0xE0 | (cp >> 12));
        *out += char(0x80 | ((cp >> 6) & 0x3F));
        *out += char(0x80 | (cp & 0x3F));
    } else {
        *out += char(0xF0 | (cp >> 18));
        *out += char(0x80 | ((cp >> 12) & 0x3F));
        *out += char(0x80 | ((cp >> 6) & 0x3F));
        *out += char(0x80 | (cp & 0x3F));
    }
}

bool GaijiMap::Load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot open the gaiji map";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Parse starts its message with the line number, so the result reads path:12: expected and so
    // on.
    if (!Parse(text.str(), error)) {
        *error = path + ":" + *error;
        return false;
    }
    return true;
}

// Entries from lines before a malformed one stay in the map.
bool GaijiMap::Parse(const std::string& text, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        bool narrow = line[0] == 'h' || line[0] == 'H';
        bool wide = line[0] == 'z' || line[0] == 'Z';
        uint32_t code = 0;
        if (tab == std::string::npos || (!narrow && !wide) || tab != 5 || !ParseHex(line, 1, 5, &code)) {
            *error = std::to_string(number) + ": expected hXXXX or zXXXX, a tab and a code point";
            return false;
        }
        size_t end = line.find('\t', tab + 1);
        if (end == std::string::npos) end = line.size();
        std::string replacement;
        size_t pos = tab + 1;
        while (pos < end) {
            size_t comma = line.find(',', pos);
            // A comma beyond the second column belongs to an ignored one and must not extend this
            // item.
            if (comma == std::string::npos || comma > end) comma = end;
            uint32_t cp = 0;
            if ((line[pos] != 'u' && line[pos] != 'U') || !ParseHex(line, pos + 1, comma, &cp)) {
                // Not a code point (e.g. a literal replacement): take the text as it is.
                replacement = line.substr(tab + 1, end - tab - 1);
                break;
            }
            AppendUtf8(cp, &replacement);
            pos = comma + 1;
        }
        // The width sits above the 16 code bits, so hA121 is stored under 0x1A121 and zA121 under
        // 0xA121. An empty replacement adds nothing.
        if (!replacement.empty()) map_[(uint32_t(narrow) << 16) | code] = replacement;
    }
    return true;
}

const std::string* GaijiMap::Find(bool narrow, uint16_t code) const {
    auto it = map_.find((uint32_t(narrow) << 16) | code);
    return it == map_.end() ? nullptr : &it->second;
}
