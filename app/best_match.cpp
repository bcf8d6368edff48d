#include "app/best_match.h"

#include "platform/sjis.h"
#include "text/text.h"

namespace {

// Headings read at a time from one subbook's text file.
constexpr size_t kHeadingsPerRead = 256;

struct Bracket {
    uint16_t open, close;  // Shift JIS codes (single bytes below 0x100)
};
constexpr Bracket kBrackets[] = {
    {0x8179, 0x817A},  // 【】
    {0x8169, 0x816A},  // （）
    {'(', ')'},
    {0x816D, 0x816E},  // ［］
    {'[', ']'},
    {0x816B, 0x816C},  // 〔〕
};

bool IsBlank(uint16_t code) { return code == ' ' || code == '\t' || code == 0x8140; }

// The heading's text as Shift JIS: a character per item, nothing for layout
// items, and a byte no typed word holds for an external character.
std::string HeadingText(const SearchHit& hit, const DecodedText* decoded) {
    if (!decoded || (hit.flags & kHitShowsHeading)) return hit.heading;
    std::string text;
    for (const DisplayItem& item : decoded->items) {
        if (item.IsGaiji()) {
            text += '\x01';
        } else if (!item.IsSingleByte()) {
            text += char(item.code[0]);
            text += char(item.code[1]);
        } else if (item.code[0] >= 0x20) {
            text += char(item.code[0]);
        }
    }
    return text;
}

bool Matches(const SearchHit& hit, const DecodedText* decoded, const std::string& wanted) {
    return MatchForm(HeadingText(hit, decoded)) == wanted;
}

}  // namespace

std::string MatchForm(const std::string& sjis) {
    std::string out;
    const Bracket* inside = nullptr;
    int depth = 0;
    for (size_t i = 0; i < sjis.size();) {
        const uint8_t lead = uint8_t(sjis[i]);
        const bool pair = IsSjisLeadByte(lead) && i + 1 < sjis.size();
        uint16_t code = pair ? uint16_t((lead << 8) | uint8_t(sjis[i + 1])) : lead;
        i += pair ? 2 : 1;
        if (inside) {
            if (code == inside->open) ++depth;
            if (code == inside->close && --depth == 0) inside = nullptr;
            continue;
        }
        bool opens = false;
        for (const Bracket& b : kBrackets) {
            if (code == b.open) {
                inside = &b;
                depth = 1;
                opens = true;
            }
        }
        if (opens) continue;
        if (pair) {
            if (uint8_t ascii = AsciiOfWideCode(code)) code = ascii;
        }
        if (code >= 'A' && code <= 'Z') code = uint16_t(code - 'A' + 'a');
        if (code > 0xFF) {
            out += char(code >> 8);
            out += char(code & 0xFF);
        } else {
            out += char(code);
        }
    }
    // The blanks around what is left (a blank is one byte or 0x8140).
    auto blankAt = [&](size_t at, size_t* width) {
        if (at < out.size() && (out[at] == ' ' || out[at] == '\t')) return *width = 1, true;
        if (at + 1 < out.size() && uint8_t(out[at]) == 0x81 && uint8_t(out[at + 1]) == 0x40) return *width = 2, true;
        return false;
    };
    size_t start = 0, width = 0;
    while (blankAt(start, &width)) start += width;
    // Walk forward so that a trail byte is never taken for a blank.
    size_t end = start, kept = start;
    while (end < out.size()) {
        const uint8_t b = uint8_t(out[end]);
        const size_t step = IsSjisLeadByte(b) && end + 1 < out.size() ? 2 : 1;
        const uint16_t code = step == 2 ? uint16_t((b << 8) | uint8_t(out[end + 1])) : b;
        end += step;
        if (!IsBlank(code)) kept = end;
    }
    return out.substr(start, kept - start);
}

size_t BestMatchIndex(HitList& hits, const std::string& word) {
    const std::string wanted = MatchForm(word);
    if (wanted.empty()) return 0;
    const size_t n = hits.size();
    for (size_t start = 0; start < n;) {
        size_t end = start + 1;
        while (end < n && end - start < kHeadingsPerRead && hits[end].subbook == hits[start].subbook) ++end;
        // Headings already decoded for the list are used as they are; the
        // others are read for the comparison and given back.
        bool allDecoded = true;
        for (size_t i = start; i < end; ++i) allDecoded = allDecoded && hits[i].decoded;
        DecodedText* read = allDecoded || !hits[start].subbook ? nullptr : ReadHeadings(&hits[start], int(end - start));
        size_t found = n;
        for (size_t i = start; i < end && found == n; ++i) {
            const DecodedText* heading = hits[i].decoded ? hits[i].decoded : (read ? &read[i - start] : nullptr);
            if (Matches(hits[i], heading, wanted)) found = i;
        }
        if (read) {
            for (size_t i = start; i < end; ++i) ReleaseDecodedText(&read[i - start]);
        }
        if (found != n) return found;
        start = end;
    }
    return 0;
}
