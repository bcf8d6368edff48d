// Replacements for a book's external characters, from a map file of the
// tab-separated form other viewers use: "hA121<TAB>u00E9" (h: narrow,
// z: wide; then the Unicode code point, several joined with ','). Lines that
// start with '#' and columns after the second are ignored. tavolin-cli reads
// a map named on its command line; the viewer reads the one a book keeps
// beside its subbook directories (GaijiMapPath).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

struct Subbook;

class GaijiMap {
public:
    // Parses map text (the contents of a file). False when a line is
    // malformed; *badLine (when given) is its number, from 1.
    bool Parse(std::string_view text, int* badLine = nullptr);
    // UTF-8 replacement of a code, or null.
    const std::string* Find(bool narrow, uint16_t code) const;
    size_t size() const { return map_.size(); }

private:
    std::unordered_map<uint32_t, std::string> map_;  // (narrow << 16) | code
};

// Appends the UTF-8 form of a code point (nothing for invalid ones).
void AppendUtf8(uint32_t codePoint, std::string* out);

// A map file larger than this is not read: a real one holds a few thousand
// lines of about 15 bytes.
constexpr size_t kMaxGaijiMapBytes = 1u << 20;

// The map of a subbook: its directory name with ".map", in the book's folder
// (beside CATALOGS): "Z:\books\kojien\KOJIEN.map" for the subbook in KOJIEN.
std::string GaijiMapPath(const Subbook& subbook);

// Reads the subbook's map into subbook->gaijiMap. 1 when a map was read; 0
// when there is none, or when it is too large or malformed (then reported
// with its path, and no map is used).
int LoadGaijiMap(Subbook* subbook);

// The replacement of one external character of a subbook (narrow: a
// half-width one), or null when the subbook has no map or the map does not
// name the code.
const std::string* MappedGaiji(const Subbook* subbook, bool narrow, uint16_t code);
