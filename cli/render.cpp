/*
 * Turns the items of a decoded text into UTF-8 in a single pass, appending to a caller's string,
 * and quotes strings for JSON. For each item the renderer first settles a change of link, which
 * writes the closing mark of the link just left, and then writes the item's text. Indentation,
 * tags and a reference's arrow are held back as state until text actually arrives. RenderText and
 * AppendRenderedText share this pass and differ only in whether the string starts out empty.
 */
#include "cli/render.h"

#include <cstdio>
#include <string_view>

#include "cli/encoding.h"
#include "book/gaiji_map.h"

namespace {

constexpr int kSpacesPerIndent = 2;
constexpr uint16_t kSjisRightArrow = 0x81A8;  // →
constexpr uint16_t kSjisDownArrow = 0x81AB;   // ↓

// Full-width forms inside narrow runs stand for ASCII (books store ASCII
// that way); give the terminal the ASCII character.
bool NarrowAscii(const std::string& utf8, char* out) {
    if (utf8.size() != 3) return false;
    // Joins the payload bits of a three-byte sequence: EF BC A1 gives 0xFF21, and subtracting
    // 0xFEE0 below leaves 0x41, 'A'.
    uint32_t cp = (uint32_t(uint8_t(utf8[0]) & 0x0F) << 12) | (uint32_t(uint8_t(utf8[1]) & 0x3F) << 6) |
                  (uint8_t(utf8[2]) & 0x3F);
    char c = 0;
    if (cp >= 0xFF01 && cp <= 0xFF5E) c = char(cp - 0xFEE0);
    else if (cp == 0x3000) c = ' ';
    else if (cp == 0x2019) c = '\'';
    else if (cp == 0x2018) c = '`';  // JIS 0x2146, the form of ASCII 0x60 (secondary stress in GCIDE)
    else if (cp == 0x201D || cp == 0x201C) c = '"';
    else if (cp == 0x2010 || cp == 0x2212) c = '-';
    else if (cp == 0xFFE5) c = '\\';
    if (!c) return false;
    *out = c;
    return true;
}

std::string Hex4(uint16_t code) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", unsigned(code));
    return buf;
}

// Tags for one item's attributes, in opening order.
unsigned TagBits(const ItemAttributes& a) {
    unsigned bits = 0;
    uint32_t size = a.charFormat & kFormatSizeMask;
    if (a.charFormat & kFormatEmphasis) bits |= 1;
    // Subscript and superscript can come from the size field or from a flag of their own; either
    // one sets the bit.
    if (size == kSizeSubscript || (a.charFormat & kFormatInSubscript)) bits |= 2;
    if (size == kSizeSuperscript || (a.charFormat & kFormatInSuperscript)) bits |= 4;
    if (a.charFormat & kFormatItalic) bits |= 8;
    if (a.charFormat & kFormatDecorated) bits |= 16;
    return bits;
}
// Indexed by the bit numbers of TagBits, so the order here must match the bits there; it is also
// the nesting order, with em outermost.
const char* const kTagNames[] = {"em", "sub", "sup", "i", "b"};

void OpenTags(unsigned bits, std::string* out) {
    for (int i = 0; i < 5; ++i)
        if (bits & (1u << i)) *out += std::string("<") + kTagNames[i] + ">";
}
void CloseTags(unsigned bits, std::string* out) {
    // Runs backwards so that inner tags close before the outer ones.
    for (int i = 4; i >= 0; --i)
        if (bits & (1u << i)) *out += std::string("</") + kTagNames[i] + ">";
}

std::string MediaMark(const LinkRecord& link) {
    if (link.linkKind == kLinkPicture) {
        if (link.mediaKind == kPictureMonochrome)
            return "[picture " + FormatBlockOffset(link.monoPicture.block, link.monoPicture.offset) + "]";
        return "[picture " + FormatBlockOffset(link.colourPicture.block, link.colourPicture.offset) + "]";
    }
    // Whatever is not a picture ends up here as a sound; SwitchLink has already taken out the
    // references.
    if (link.mediaKind == kSoundCdAudio) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "[cd-audio track %u %02u:%02u]", unsigned(link.cdAudio.track),
                      unsigned(link.cdAudio.startMinute), unsigned(link.cdAudio.startSecond));
        return buf;
    }
    return "[sound " + FormatBlockOffset(link.sound.startBlock, link.sound.startOffset) + "]";
}

class Renderer {
public:
    // Appends to *out; what was there before is left alone.
    Renderer(const RenderOptions& options, std::string* out) : options_(options), out_(*out), start_(out->size()) {}

    void Run(const DecodedText& text) {
        // Most characters take three bytes of UTF-8.
        out_.reserve(start_ + text.items.size() * 3 + 16);
        // Stops at the smaller of the stated count and the real number of items.
        for (int32_t i = 0; i < text.itemCount && size_t(i) < text.items.size(); ++i) {
            const DisplayItem& item = text.items[size_t(i)];
            if (item.IsSingleByte() && !item.IsGaiji() && item.code[0] == kItemEndOfText) break;
            // Must come before the item is written, so that the mark of the previous link lands
            // directly after that link's last text.
            SwitchLink(item.link);
            Item(item);
        }
        // A link still open at the end gets its mark here. Trimming follows and stops at start_,
        // and tags close last, since a closing tag written earlier would hide trailing blanks from
        // the trimming.
        SwitchLink(nullptr);
        while (out_.size() > start_ && (out_.back() == '\n' || out_.back() == ' ')) out_.pop_back();
        if (options_.markup) SwitchTags(0);
    }

private:
    void StartLine() {
        if (!atLineStart_) return;
        atLineStart_ = false;
        // Levels 0 and 1 add nothing; level 3 gives (3 - 1) * 2 = 4 spaces. Waiting for text keeps
        // blank lines free of padding.
        if (indent_ > 1) out_.append(size_t((indent_ - 1) * kSpacesPerIndent), ' ');
    }

    void SwitchLink(const LinkRecord* link) {
        // Links are told apart by address, so neighbouring items sharing one record count as a
        // single link.
        if (link == link_) return;
        if (link_ && options_.references) {
            if (link_->linkKind == kLinkReference)
                out_ += "<" + FormatPosition(link_->reference.hit.textPosition) + ">";
            else
                out_ += MediaMark(*link_);
        }
        link_ = link;
        arrowPending_ = link && link->linkKind == kLinkReference && options_.references;
    }

    void Item(const DisplayItem& item) {
        if (!item.IsGaiji() && item.IsSingleByte()) {
            uint8_t c = item.code[0];
            if (c == kItemNewline) {
                // Tags end before the line break; the next line opens those still in force.
                if (options_.markup) SwitchTags(0);
                out_ += '\n';
                atLineStart_ = true;
            } else if (c == kItemTab) {
                // A marker only stores the new level, which shows at the next line that gets text.
                // An ordinary tab becomes one space, or nothing at the start of a line.
                if (item.attributes.layoutFlags & kLayoutIndentMarker) {
                    indent_ = IndentValue(item.attributes.layoutFlags);
                } else if (!atLineStart_) {
                    out_ += ' ';
                }
            } else if (c >= 0x20 && c < 0x7F) {
                char ascii = char(c);
                Text(item, std::string_view(&ascii, 1));
            }
            // Placeholders of empty media marks print nothing: the mark does.
            return;
        }
        if (item.IsGaiji()) {
            bool narrow = (item.attributes.charFormat & 3) != 0;
            const std::string* mapped = options_.gaijiMap ? options_.gaijiMap->Find(narrow, item.Code()) : nullptr;
            if (mapped) {
                Text(item, *mapped);
            } else {
                std::string placeholder = std::string("{") + (narrow ? "n:" : "w:") + Hex4(item.Code()) + "}";
                Text(item, placeholder);
            }
            return;
        }
        uint16_t code = item.Code();
        // If the link's own text begins with an arrow, that one is printed and the pending one
        // dropped, so the reader does not see two.
        if (arrowPending_ && (code == kSjisRightArrow || code == kSjisDownArrow)) arrowPending_ = false;
        const std::string& utf8 = SjisCharToUtf8(item.code[0], item.code[1]);
        char ascii = 0;
        if ((item.attributes.charFormat & kFormatSizeMask) == kSizeNarrow && NarrowAscii(utf8, &ascii)) {
            Text(item, std::string_view(&ascii, 1));
        } else {
            // A code with no conversion prints U+FFFD, so the character leaves a visible trace.
            Text(item, utf8.empty() ? std::string_view("\xEF\xBF\xBD") : std::string_view(utf8));
        }
    }

    [[gnu::always_inline]] void Text(const DisplayItem& item, std::string_view piece) {
        // The order matters: indentation stays outside the tags, while the arrow goes inside them,
        // ahead of the first piece of the link.
        StartLine();
        if (options_.markup) SwitchTags(TagBits(item.attributes));
        if (arrowPending_) {
            out_ += "\xE2\x86\x92";  // →
            arrowPending_ = false;
        }
        // Most pieces are one character of one to three bytes.
        if (piece.size() <= 3) {
            for (char ch : piece) out_.push_back(ch);
        } else {
            out_ += piece;
        }
    }

    // Keeps the outer tags both runs share; closes and opens the rest.
    void SwitchTags(unsigned bits) {
        if (bits == openTags_) return;
        unsigned shared = 0;
        // Compares from the outermost tag and stops at the first difference, because a tag cannot
        // stay open once one around it closes. From em+i (9) to em (1), em is shared and only i
        // closes; from em+i to i (8), both close and i opens again.
        for (int t = 0; t < 5; ++t) {
            unsigned bit = 1u << t;
            if ((bits & bit) != (openTags_ & bit)) break;
            shared |= bits & bit;
        }
        CloseTags(openTags_ & ~shared, &out_);
        OpenTags(bits & ~shared, &out_);
        openTags_ = bits;
    }

    // Held by reference, as is the output string, so both must outlive the renderer; the callers
    // use it as a temporary within one statement.
    const RenderOptions& options_;
    std::string& out_;
    size_t start_;
    const LinkRecord* link_ = nullptr;
    bool arrowPending_ = false;
    bool atLineStart_ = true;
    int indent_ = 0;
    unsigned openTags_ = 0;
};

}  // namespace

std::string FormatBlockOffset(uint32_t block, uint32_t offset) {
    return std::to_string(block) + ":" + std::to_string(offset);
}

std::string FormatPosition(uint32_t textPosition) {
    // Blocks count from 1 but offsets from 0: with 2048-byte blocks, position 4100 gives "3:4".
    return FormatBlockOffset(textPosition / kBlockSize + 1, textPosition % kBlockSize);
}

std::string RenderText(const DecodedText& text, const RenderOptions& options) {
    std::string out;
    Renderer(options, &out).Run(text);
    return out;
}

void AppendRenderedText(const DecodedText& text, const RenderOptions& options, std::string* out) {
    Renderer(options, out).Run(text);
}

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    // Read as unsigned, because UTF-8 bytes from 0x80 up would be negative in a signed char and
    // fall into the control character branch.
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}
