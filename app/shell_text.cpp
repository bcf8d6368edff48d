/*
 * Builds the shell's titles and messages from search words, headings and book titles, and tells
 * whether a word is blank. Lengths are counted in bytes, not characters. Both kinds of entry title
 * end in WithBookTitle, which joins the book title and sets the overall limit.
 */
#include "app/shell_text.h"

#include "text/text.h"

namespace {

constexpr size_t kNotFoundWordBytes = 16;
constexpr size_t kTitleHeadingBytes = 64;
constexpr size_t kWindowTitleBytes = 127;  // 128 with the terminating zero

std::string WithBookTitle(std::string title, const std::string& bookTitle) {
    title += ' ';
    title += bookTitle;
    // The cut comes after joining, so a long heading crowds out the book title: one of 130 bytes
    // leaves none of it.
    return CutAtCharacter(title, kWindowTitleBytes);
}

}  // namespace

bool IsBlankWord(const std::string& word) {
    for (size_t i = 0; i < word.size() && word[i] != '\0'; ++i) {
        unsigned char c = static_cast<unsigned char>(word[i]);
        if (c == ' ' || c == '\t') continue;
        // The inner ++i steps over the second byte and the loop over the first. Any other second
        // byte, or 0x81 as the last byte, makes the word not blank.
        if (c == 0x81 && i + 1 < word.size()) {
            unsigned char t = static_cast<unsigned char>(word[i + 1]);
            if (t == 0x40 || t == 0x41 || t == 0x43) {
                ++i;
                continue;
            }
        }
        return false;
    }
    return true;
}

std::string NotFoundMessage(const std::string& word, const std::string& suffix,
                            const std::string& bookTitle) {
    std::string shown = word.size() > kNotFoundWordBytes
                            ? CutAtCharacter(word, kNotFoundWordBytes) + " ..."
                            : word;
    std::string message = "「" + shown + "」" + suffix;
    if (!bookTitle.empty()) message = bookTitle + "に、" + message;
    return message;
}

std::string ListTitle(const std::string& heading) {
    // The dots are added even when nothing was cut: "abc" becomes "abc...".
    return CutAtCharacter(heading, kTitleHeadingBytes) + "...";
}

// A null heading gives just a space and the book title.
std::string EntryTitleFromItems(const DecodedText* heading, const std::string& bookTitle) {
    std::string title;
    if (heading) {
        // The smaller of itemCount and the vector's size ends the loop, so a larger count cannot
        // read past the items.
        for (int i = 0; i < heading->itemCount && i < int(heading->items.size()); ++i) {
            const DisplayItem& item = heading->items[size_t(i)];
            if (item.attributes.charFormat & 0x8000) continue;  // external characters
            if (item.code[0] == 0) continue;                    // end of text
            // Tested before appending, so the dots appear only when another showable item follows.
            // A two-byte character added at 63 bytes takes the title to 65.
            if (title.size() >= kTitleHeadingBytes) {
                title += "...";
                break;
            }
            title += char(item.code[0]);
            if (!item.IsSingleByte()) title += char(item.code[1]);
        }
    }
    return WithBookTitle(title, bookTitle);
}

std::string EntryTitleFromText(const std::string& heading, const std::string& bookTitle) {
    return WithBookTitle(heading, bookTitle);
}
