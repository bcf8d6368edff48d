// Texts the shell builds from search words, headings and titles (Shift JIS).
#pragma once
#include <cstddef>
#include <string>

#include "platform/sjis.h"  // CutAtCharacter

struct DecodedText;

// Empty, or only tabs, spaces, the full-width space and the marks 、 and ，.
bool IsBlankWord(const std::string& word);

// "「word」suffix" (a word of 17 bytes or more shown as its first 16 and
// " ..."), and with a book title "titleに、「word」suffix".
std::string NotFoundMessage(const std::string& word, const std::string& suffix,
                            const std::string& bookTitle);

// Result list title: the first 64 bytes of the heading and "...".
std::string ListTitle(const std::string& heading);

// Entry title from a decoded heading: its characters (items whose format has
// the high bit set are skipped), "..." after 64 bytes when more remain, then
// " " and the book title, all within 127 bytes.
std::string EntryTitleFromItems(const DecodedText* heading, const std::string& bookTitle);
// The same from a plain heading text.
std::string EntryTitleFromText(const std::string& heading, const std::string& bookTitle);
