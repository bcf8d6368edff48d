#include "cli/encoding.h"

#include <array>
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
    int w = MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes, int(n), wide, 4);
    if (w <= 0) return {};
    char utf8[16];
    int u = WideCharToMultiByte(CP_UTF8, 0, wide, w, utf8, sizeof utf8, nullptr, nullptr);
    return u > 0 ? std::string(utf8, size_t(u)) : std::string();
#else
    static iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == iconv_t(-1)) return {};
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[2] = {bytes[0], n > 1 ? bytes[1] : char(0)};
    char out[16];
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = n, outLeft = sizeof out;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0) return {};
    return std::string(out, sizeof out - outLeft);
#endif
}

// Conversion table, filled one lead byte at a time on first use.
struct SjisTable {
    std::array<std::string, 256> single;
    std::array<std::unique_ptr<std::array<std::string, 256>>, 256> rows;
    bool singleReady = false;
};

SjisTable& Table() {
    static SjisTable table;
    return table;
}

}  // namespace

const std::string& SjisCharToUtf8(unsigned char lead, unsigned char trail) {
    SjisTable& table = Table();
    if (!IsSjisLeadByte(lead)) {
        if (!table.singleReady) {
            for (int b = 0; b < 256; ++b) {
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
        for (int t = 0x40; t <= 0xFC; ++t) {
            char pair[2] = {char(lead), char(t)};
            (*row)[size_t(t)] = ConvertOne(pair, 2);
        }
    }
    return (*row)[trail];
}

std::string SjisToUtf8(std::string_view sjis) {
    std::string out;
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
    if (len == 0 || i + len > s.size()) return 0;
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

bool Utf8ToSjis(std::string_view utf8, std::string* out) {
    out->clear();
    bool exact = true;
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        size_t len = DecodeUtf8(utf8, i, &cp);
        if (len == 0) {
            *out += '?';
            exact = false;
            ++i;
            continue;
        }
        if (cp < 0x80) {
            *out += char(cp);
            i += len;
            continue;
        }
        // Code points seen before come from the cache; the converter is slow.
        static std::unordered_map<char32_t, std::string> cache;
        auto cached = cache.find(cp);
        if (cached != cache.end()) {
            if (cached->second.empty()) {
                *out += '?';
                exact = false;
            } else {
                *out += cached->second;
            }
            i += len;
            continue;
        }
        std::string sjis;
#ifdef _WIN32
        wchar_t wide[2];
        int w = 0;
        if (cp < 0x10000) {
            wide[w++] = wchar_t(cp);
        } else {
            wide[w++] = wchar_t(0xD800 + ((cp - 0x10000) >> 10));
            wide[w++] = wchar_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        char buf[8];
        BOOL lost = FALSE;
        int n = WideCharToMultiByte(kCodePage, 0, wide, w, buf, sizeof buf, nullptr, &lost);
        if (n > 0 && !lost) sjis.assign(buf, size_t(n));
#else
        static iconv_t cd = iconv_open("CP932", "UTF-8");
        if (cd != iconv_t(-1)) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            char in[4];
            for (size_t k = 0; k < len; ++k) in[k] = utf8[i + k];
            char buf[8];
            char* inPtr = in;
            char* outPtr = buf;
            size_t inLeft = len, outLeft = sizeof buf;
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) && inLeft == 0)
                sjis.assign(buf, sizeof buf - outLeft);
        }
#endif
        cache.emplace(cp, sjis);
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
