/*
 * Converts text between code page 932 and UTF-8 one character at a time, through the Windows API
 * or iconv. Both directions remember their results: Shift JIS characters in a table filled per
 * lead byte, code points in a hash map. Utf8ToSjis puts '?' for what does not fit, while
 * SearchWordToSjis first tries base letters and alternative codes and then refuses the word. The
 * tables and the iconv handles are shared by all calls and take no lock.
 */
#include "cli/encoding.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <unordered_map>
#include <memory>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace {

#ifdef _WIN32
constexpr unsigned kCodePage = 932;
#endif
const std::string kReplacement = "\xEF\xBF\xBD";
const std::string kEmpty;

// One converted character, from the platform's code-page converter.
std::string ConvertOne(const char* bytes, size_t n) {
#ifdef _WIN32
    wchar_t wide[4];
    // MB_ERR_INVALID_CHARS makes the call fail on an invalid sequence instead of substituting a
    // character, so an empty result reliably means "no character".
    int w = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes, int(n), wide, 4);
    if (w <= 0) return {};
    char utf8[16];
    int u = WideCharToMultiByte(CP_UTF8, 0, wide, w, utf8, sizeof utf8, nullptr, nullptr);
    return u > 0 ? std::string(utf8, size_t(u)) : std::string();
#else
    // Opened once and kept for the run. If iconv lacks the encoding, each conversion gives an
    // empty string.
    static iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == iconv_t(-1)) return {};
    // Returns the converter to its initial state, so that nothing left from an earlier failed call
    // affects this character.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[2] = {bytes[0], n > 1 ? bytes[1] : char(0)};
    char out[16];
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = n, outLeft = sizeof out;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0) return {};
    // outLeft is the unused space: a three-byte result leaves 13 of 16, and 16 - 13 gives the
    // length 3.
    return std::string(out, sizeof out - outLeft);
#endif
}

// Conversion table, filled one lead byte at a time on first use.
struct SjisTable {
    std::array<std::string, 256> single;
    // Indexed by lead byte, then trail byte. A null row has not been built yet; an empty string in
    // a built row means the pair is no character.
    std::array<std::unique_ptr<std::array<std::string, 256>>, 256> rows;
    bool singleReady = false;
};

SjisTable& Table() {
    static SjisTable table;
    return table;
}

}  // namespace

// For a single byte the trail is ignored. The reference stays valid while the table exists,
// because filled entries and rows are never replaced.
const std::string& SjisCharToUtf8(unsigned char lead, unsigned char trail) {
    SjisTable& table = Table();
    if (!IsSjisLeadByte(lead)) {
        if (!table.singleReady) {
            for (int b = 0; b < 256; ++b) {
                // Slots of lead bytes stay empty here and are never returned, since a lead byte
                // takes the row path below.
                if (IsSjisLeadByte(uint8_t(b))) continue;
                char c = char(b);
                table.single[size_t(b)] = b < 0x80 ? std::string(1, c) : ConvertOne(&c, 1);
            }
            table.singleReady = true;
        }
        return table.single[lead];
    }
    auto& row = table.rows[lead];
    if (!row) {
        row = std::make_unique<std::array<std::string, 256>>();
        // Only trail bytes in this range are converted. Others keep their empty string, which
        // callers read as an invalid pair.
        for (int t = 0x40; t <= 0xFC; ++t) {
            char pair[2] = {char(lead), char(t)};
            (*row)[size_t(t)] = ConvertOne(pair, 2);
        }
    }
    return (*row)[trail];
}

std::string SjisToUtf8(std::string_view sjis) {
    std::string out;
    // A two-byte character usually becomes three bytes of UTF-8. Half-width katakana grow from one
    // byte to three, so the string may still have to reallocate.
    out.reserve(sjis.size() * 3 / 2);
    for (size_t i = 0; i < sjis.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(sjis[i]);
        if (b < 0x80) {
            out += char(b);
            continue;
        }
        if (IsSjisLeadByte(b)) {
            if (i + 1 >= sjis.size()) break;
            const std::string& c = SjisCharToUtf8(b, static_cast<unsigned char>(sjis[i + 1]));
            // For the bytes 0x82 0x20 the pair has no entry, so the output is U+FFFD followed by
            // the space.
            if (c.empty()) {
                out += kReplacement;  // the trail byte is read again as a character
            } else {
                out += c;
                ++i;
            }
            continue;
        }
        const std::string& c = SjisCharToUtf8(b, 0);
        out += c.empty() ? kReplacement : c;
    }
    return out;
}

namespace {

// Decodes one UTF-8 sequence; returns its length or 0 when invalid.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t* cp) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // This check also keeps the reads of the continuation bytes below inside the string.
    if (len == 0 || i + len > s.size()) return 0;
    // Keeps the payload bits of the first byte; each further byte adds six. E3 81 82 starts as 3,
    // becomes 193, then 12354, which is U+3042.
    char32_t v = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < len; ++k) {
        unsigned char c = static_cast<unsigned char>(s[i + k]);
        if ((c >> 6) != 2) return 0;
        v = (v << 6) | (c & 0x3F);
    }
    *cp = v;
    return len;
}

}  // namespace

namespace {

// The Shift JIS bytes of one code point from the platform's converter, or
// empty when it has none. Code points seen before come from a cache; the
// converter is slow.
const std::string& SjisOfCodePoint(char32_t cp) {
    // References to unordered_map elements survive rehashing, so a returned string stays valid as
    // the cache grows. Empty results are stored too, so an unmappable character reaches the
    // converter only once.
    static std::unordered_map<char32_t, std::string> cache;
    auto cached = cache.find(cp);
    if (cached != cache.end()) return cached->second;
    std::string sjis;
    if (cp < 0x80) {
        sjis.assign(1, char(cp));
    } else {
#ifdef _WIN32
        wchar_t wide[2];
        int w = 0;
        if (cp < 0x10000) {
            wide[w++] = wchar_t(cp);
        } else {
            // Code points above U+FFFF need a surrogate pair: U+20BB7 less 0x10000 is 0x10BB7,
            // which splits into 0xD842 and 0xDFB7.
            wide[w++] = wchar_t(0xD800 + ((cp - 0x10000) >> 10));
            wide[w++] = wchar_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        char buf[8];
        BOOL lost = FALSE;
        // No best fit: a character without its own code is none (ß is not 's').
        int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, wide, w, buf, sizeof buf, nullptr, &lost);
        if (n > 0 && !lost) sjis.assign(buf, size_t(n));
#else
        static iconv_t cd = iconv_open("CP932", "UTF-32LE");
        if (cd != iconv_t(-1)) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // Lowest byte first, as UTF-32LE requires, whatever the byte order of the machine:
            // U+3042 becomes 42 30 00 00.
            char in[4] = {char(cp & 0xFF), char((cp >> 8) & 0xFF), char((cp >> 16) & 0xFF), char(cp >> 24)};
            char buf[8];
            char* inPtr = in;
            char* outPtr = buf;
            size_t inLeft = sizeof in, outLeft = sizeof buf;
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0)
                sjis.assign(buf, sizeof buf - outLeft);
        }
#endif
    }
    return cache.emplace(cp, std::move(sjis)).first->second;
}

// Base letters of the accented letters U+00C0..U+017F ('-': none: a ligature,
// a letter of its own, a sign).
constexpr char kLatinBases[] =
    "AAAAAA-CEEEEIIII-NOOOOO-OUUUUY--"   // U+00C0
    "aaaaaa-ceeeeiiii-nooooo-ouuuuy-y"   // U+00E0
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGg"   // U+0100
    "GgGgHhHhIiIiIiIiI---JjKk-LlLlLlL"   // U+0120
    "lLlNnNnNn---OoOoOo--RrRrRrSsSsSs"   // U+0140
    "SsTtTtTtUuUuUuUuUuUuWwYyYZzZzZz-";  // U+0160
// 192 letters and the terminating zero make 193. A row of the wrong length would shift the letters
// after it, so it stops the build.
static_assert(sizeof kLatinBases == 0x17F - 0xC0 + 2);

// Returns 0 when there is no base letter. For é, 0xE9 - 0xC0 is 41, the tenth character of the
// second row, 'e'.
char LatinBase(char32_t cp) {
    if (cp < 0xC0 || cp > 0x17F) return 0;
    const char base = kLatinBases[cp - 0xC0];
    return base == '-' ? 0 : base;
}

bool IsCombiningMark(char32_t cp) { return cp >= 0x300 && cp <= 0x36F; }

// JIS X 0208 characters that code page 932 keeps under other code points
// (the forms EUC-JP text decodes to).
uint16_t JisFormOf(char32_t cp) {
    switch (cp) {
        case 0x301C: return 0x8160;  // 〜 WAVE DASH
        case 0x2016: return 0x8161;  // ‖
        case 0x2212: return 0x817C;  // − MINUS SIGN
        case 0x00A2: return 0x8191;  // ¢
        case 0x00A3: return 0x8192;  // £
        case 0x00AC: return 0x81CA;  // ¬
        case 0x2014: return 0x815C;  // — EM DASH
        case 0x00A5: return 0x818F;  // ¥
        case 0x203E: return 0x8150;  // ‾
        default: return 0;
    }
}

std::string CodePointName(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", unsigned(cp));
    return buf;
}

}  // namespace

bool Utf8ToSjis(std::string_view utf8, std::string* out) {
    out->clear();
    bool exact = true;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        size_t len = DecodeUtf8(utf8, i, &cp);
        if (len == 0) {
            *out += '?';
            exact = false;
            // Skips one byte only, so a valid sequence right after the bad byte is still decoded:
            // FF 61 gives "?a".
            ++i;
            continue;
        }
        const std::string& sjis = SjisOfCodePoint(cp);
        if (sjis.empty()) {
            *out += '?';
            exact = false;
        } else {
            *out += sjis;
        }
        i += len;
    }
    return exact;
}

// Stops at the first character it cannot place; *out then holds only the part before it. *problem
// is written only on failure.
bool SearchWordToSjis(std::string_view utf8, std::string* out, std::string* problem) {
    out->clear();
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const size_t len = DecodeUtf8(utf8, i, &cp);
        if (len == 0) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", unsigned(uint8_t(utf8[i])));
            *problem = std::string("the byte ") + byte + " is not UTF-8";
            return false;
        }
        const std::string character(utf8.substr(i, len));
        i += len;
        // Comes before the converter, so the accent is dropped even where a code might exist. A
        // '-' entry such as × (U+00D7) gives 0 and goes on to the steps below.
        if (const char base = LatinBase(cp)) {
            *out += base;
            continue;
        }
        // A letter written with combining accents (NFD) keeps its letter.
        if (IsCombiningMark(cp) && !out->empty() && std::isalpha(uint8_t(out->back()))) continue;
        // Also tried ahead of the converter, so these nine code points do not depend on the
        // platform's mapping. U+2212 gives 0x817C, appended as 0x81 and 0x7C.
        if (const uint16_t jis = JisFormOf(cp)) {
            *out += char(jis >> 8);
            *out += char(jis & 0xFF);
            continue;
        }
        const std::string& sjis = SjisOfCodePoint(cp);
        // A two-byte code outside JIS X 0208 (the IBM extensions) is no
        // character of the books either.
        const bool inBooks = sjis.size() == 1 ||
                             (sjis.size() == 2 && SjisToJis(uint16_t((uint8_t(sjis[0]) << 8) | uint8_t(sjis[1]))) != 0);
        // An empty conversion result ends up here too, having neither one byte nor two.
        if (!inBooks) {
            *problem = "the character " + character + " (" + CodePointName(cp) + ") is not in the books' character set";
            return false;
        }
        *out += sjis;
    }
    return true;
}
