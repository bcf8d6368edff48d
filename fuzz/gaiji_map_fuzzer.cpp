// tavolin-cli's gaiji maps and text rendering from untrusted bytes: a map
// file parsed, then a decoded text made of the input's items (characters,
// external characters, layout markers, formats) rendered with it as
// terminal text and as a JSON string. With a map of valid UTF-8 the output
// must be valid UTF-8, and a JSON string must hold no raw control bytes.
//
// Input: a 2-byte length and that many bytes of map text, then four bytes
// per item: its two code bytes, its format and its layout byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "book/gaiji_map.h"
#include "cli/render.h"
#include "fuzz/fuzz_input.h"
#include "text/text.h"

namespace {

constexpr size_t kMaxItems = 512;

bool ValidUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const uint8_t b = uint8_t(s[i]);
        size_t n;
        uint32_t cp;
        if (b < 0x80) { n = 1; cp = b; }
        else if ((b & 0xE0) == 0xC0) { n = 2; cp = b & 0x1F; }
        else if ((b & 0xF0) == 0xE0) { n = 3; cp = b & 0x0F; }
        else if ((b & 0xF8) == 0xF0) { n = 4; cp = b & 0x07; }
        else return false;
        if (i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k) {
            const uint8_t c = uint8_t(s[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

void CheckJson(const std::string& text) {
    const std::string json = JsonString(text);
    if (json.size() < 2 || json.front() != '"' || json.back() != '"') __builtin_trap();
    for (size_t i = 1; i + 1 < json.size(); ++i) {
        const uint8_t c = uint8_t(json[i]);
        if (c < 0x20) __builtin_trap();
        if (c == '\\') ++i;  // an escape: the next byte belongs to it
        else if (c == '"') __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const std::vector<uint8_t> mapBytes = input.Bytes(input.U16());
    const std::string mapText(mapBytes.begin(), mapBytes.end());
    GaijiMap map;
    int badLine = 0;
    const bool parsed = map.Parse(mapText, &badLine);
    if (!parsed && badLine <= 0) __builtin_trap();  // a refusal names its line

    DecodedText text;
    while (!input.Empty() && text.items.size() < kMaxItems) {
        DisplayItem item;
        item.code[0] = input.Byte();
        item.code[1] = input.Byte();
        const uint8_t format = input.Byte();
        const uint8_t layout = input.Byte();
        item.attributes.charFormat = (format & 0x37) | ((format & 0x80) ? kFormatGaiji : 0);
        item.attributes.layoutFlags = (layout & 0x70) | (uint32_t(layout & 0x07) << 16);
        text.items.push_back(item);
    }
    text.itemCount = int32_t(text.items.size());

    for (int variant = 0; variant < 4; ++variant) {
        RenderOptions options;
        options.markup = (variant & 1) != 0;
        options.references = (variant & 2) != 0;
        options.gaijiMap = &map;
        const std::string out = RenderText(text, options);
        if (parsed && ValidUtf8(mapText) && !ValidUtf8(out)) __builtin_trap();
        CheckJson(out);
        std::string appended = "x";
        AppendRenderedText(text, options, &appended);
        if (appended != "x" + out) __builtin_trap();
    }
    return 0;
}
