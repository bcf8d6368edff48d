/*
 * Turns the text of a map file into a lookup from external-character codes to UTF-8 replacements
 * and attaches it to a subbook. LoadGaijiMap builds the path, reads the file whole and hands the
 * text to GaijiMap::Parse. The map is attached only once the parse has succeeded, so a subbook
 * holds a complete map or none. MappedGaiji answers from it through Find, which has to build its
 * key exactly as Parse does.
 */
#include "book/gaiji_map.h"

#include <memory>
#include <new>
#include <string>

#include "book/book.h"
#include "platform/report.h"

namespace {

constexpr size_t kCodeColumnLength = 5;  // "hA121"
constexpr size_t kMaxHexDigits = 6;
const char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";
const char kMapSuffix[] = ".map";

// Takes one to six digits of either case from [begin, end) and leaves *value alone on failure. Six
// digits fill at most 24 bits, so v cannot overflow.
bool ParseHex(std::string_view s, size_t begin, size_t end, uint32_t* value) {
    if (begin >= end || end - begin > kMaxHexDigits) return false;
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

// The message template with the path for "%s" and the line for "%d".
std::string FillIn(const char* pattern, const std::string& path, int line) {
    std::string text = pattern ? pattern : "";
    if (size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
    if (size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(line));
    return text;
}

}  // namespace

void AppendUtf8(uint32_t cp, std::string* out) {
    // Nothing is appended for surrogates or values past the Unicode range, so a map line holding
    // just "uD800" ends with an empty replacement and adds no entry.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return;
    // For example U+00E9 takes two bytes: 0xC0 | 3 gives C3, and 0x80 | 0x29 gives A9.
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

// Entries go into map_ line by line, so a false return leaves those before the bad line in place;
// LoadGaijiMap then discards the whole map.
bool GaijiMap::Parse(std::string_view text, int* badLine) {
    int number = 0;
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) lineEnd = text.size();
        std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Left in place, the mark would push the first tab past its column and hide a leading '#'.
        if (number == 1 && line.substr(0, 3) == kUtf8ByteOrderMark) line.remove_prefix(3);
        if (line.empty() || line[0] == '#') continue;
        size_t tab = line.find('\t');
        bool narrow = line[0] == 'h' || line[0] == 'H';
        bool wide = line[0] == 'z' || line[0] == 'Z';
        uint32_t code = 0;
        // The tab test comes first: it proves the line has the five characters that ParseHex
        // indexes.
        if (tab != kCodeColumnLength || (!narrow && !wide) || !ParseHex(line, 1, kCodeColumnLength, &code)) {
            if (badLine) *badLine = number;
            return false;
        }
        size_t end = line.find('\t', tab + 1);
        if (end == std::string_view::npos) end = line.size();
        std::string replacement;
        size_t pos = tab + 1;
        while (pos < end) {
            size_t comma = line.find(',', pos);
            // A comma beyond the second column belongs to ignored text.
            if (comma == std::string_view::npos || comma > end) comma = end;
            uint32_t cp = 0;
            // One item that is no code point makes the whole column literal, dropping what was
            // collected: "u0041,x" is stored as those seven characters.
            if ((line[pos] != 'u' && line[pos] != 'U') || !ParseHex(line, pos + 1, comma, &cp)) {
                // Not a code point (e.g. a literal replacement): take the text as it is.
                replacement = std::string(line.substr(tab + 1, end - tab - 1));
                break;
            }
            AppendUtf8(cp, &replacement);
            pos = comma + 1;
        }
        // Four hex digits leave bit 16 free for the width: "hA121" becomes 0x1A121, "zA121"
        // 0x0A121. A repeated code takes its last non-empty replacement.
        if (!replacement.empty()) map_[(uint32_t(narrow) << 16) | code] = replacement;
    }
    return true;
}

const std::string* GaijiMap::Find(bool narrow, uint16_t code) const {
    auto it = map_.find((uint32_t(narrow) << 16) | code);
    return it == map_.end() ? nullptr : &it->second;
}

std::string GaijiMapPath(const Subbook& subbook) {
    return subbook.path[0] ? std::string(subbook.path) + kMapSuffix : std::string();
}

int LoadGaijiMap(Subbook* subbook) {
    if (!subbook) return 0;
    // Dropped before anything can fail, so no early return leaves an old map behind.
    subbook->gaijiMap.reset();
    const std::string path = GaijiMapPath(*subbook);
    if (path.empty()) return 0;
    BookFile file = BookFile::Open(path);
    if (!file) return 0;  // most books have none
    if (file.Size() > kMaxGaijiMapBytes) {
        ReportText(FillIn(BuiltInReportString(kStrGaijiMapTooLarge), path, 0));
        return 0;
    }
    try {
        std::string text(size_t(file.Size()), '\0');
        // An empty file skips the read and still yields a map, one without entries.
        if (!text.empty() && !ReadExact(file, text.data(), text.size())) return 0;
        auto map = std::make_unique<GaijiMap>();
        int badLine = 0;
        if (!map->Parse(text, &badLine)) {
            ReportText(FillIn(BuiltInReportString(kStrGaijiMapBadLine), path, badLine));
            return 0;
        }
        subbook->gaijiMap = std::move(map);
    } catch (const std::bad_alloc&) {
        ReportString(kStrNoMemory);
        return 0;
    }
    return 1;
}

// The string belongs to the map: do not keep the pointer across a LoadGaijiMap of the same
// subbook.
const std::string* MappedGaiji(const Subbook* subbook, bool narrow, uint16_t code) {
    return subbook && subbook->gaijiMap ? subbook->gaijiMap->Find(narrow, code) : nullptr;
}
