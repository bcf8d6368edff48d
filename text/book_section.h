// What books carry besides their entries: a copyright notice and often a
// menu, whose lines hold references into the book. Both are shown as result
// lists for the selected books: one row per notice, one row per reference of
// the menus (the line that holds it, the reference's own text in blue).
#pragma once
#include <cstdint>
#include <vector>

#include "book/book.h"
#include "search/search.h"

enum class BookSection { kCopyright, kMenu };

// Headings of the rows that stand for a whole section.
inline constexpr char kCopyrightHeading[] = "著作権";
inline constexpr char kMenuHeading[] = "メニュー";

// Text colour of a menu row's reference (0x00BBGGRR: blue).
constexpr uint32_t kMenuReferenceColour = 0x00FF0000;

// Where the section's text starts: the first of its index ids the table
// holds (copyright 0x23, 0x21, 0x02; menu 0x20, 0x01). False when the
// subbook has none, or the entry starts at page 0.
bool SectionStart(const Subbook& subbook, BookSection section, uint32_t* position);

// One hit per book (in the order given) that has the section: the
// section's heading, its start, kHitShowsHeading. Null when no book has it,
// or memory runs out (string 2 reported to owner).
HitListPtr SectionHits(const std::vector<Subbook*>& books, BookSection section, void* owner);

// The rows of the menus in `menus` (as SectionHits gives them), in order:
// for each line, one row per reference on it (a reference met again on the
// line counts once), made at the line's newline, so that a last line
// without one gives none. A row leads to the reference's target and shows
// the line, its own copy of the line's items without links, the
// reference's items blue (kHitOwnText). References to block 0 give no row.
// When a menu cannot be read, memory runs out (string 2 reported to owner)
// or the menus hold no reference at all, the whole menus are returned as
// they came. The rows' texts are given back with FreeHitList.
HitListPtr BuildMenuRows(HitListPtr menus, void* owner);

// For the shell: the list a section command shows for the selected books
// (menu rows for the menu), or null when nothing is to be shown. No book
// selected: string 21.
HitListPtr BookSectionList(BookSelection selection, BookSection section, void* owner);
