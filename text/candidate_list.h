// Candidate lists of multi-search conditions: the lines of a text of the book,
// read with the text reader (the list's position: CandidateListPosition).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "book/book.h"

struct CandidateLine {
    std::string text;           // Shift JIS; gaiji as 0xFF, byte, 0xFF, byte
    uint32_t target = 0;        // text position of a further list, 0 when none
};

// The lines of the candidate text at `position` of the subbook. Empty when
// the text cannot be read, and when memory runs out (string 2, kNoMemory in
// `fault`).
std::vector<CandidateLine> ReadCandidateList(Subbook* subbook, uint32_t position, BookFault* fault = nullptr);

// The line as it is shown and put into a condition's input: each gaiji
// (0xFF, byte, 0xFF, byte) becomes "□", as copied text shows it.
std::string CandidateDisplayText(const CandidateLine& line);
