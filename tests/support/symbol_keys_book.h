// A crafted book that stores the keys of the same words both ways, for the
// search tests and the viewer's UI test:
//   subbook 1, KIGOU ("記号あり"): keys as they are written, the way books
//     made with FreePWING store them: JIS symbols and digits kept, Greek in
//     its own case (一〇〇, Ｑ＆Ａ, Ｃ＋＋言語, α線, α beside Α);
//   subbook 2, HYOUJUN ("記号なし"): the same words with standard keys,
//     symbols dropped and Greek upper-cased (一, ＱＡ, Ｃ言語, Α線, Α).
// Both have a word index (0x91) and a backward index (0x71) in FreePWING's
// style (kana kept, letters upper-cased, marks dropped), and every entry
// has a heading line and a gloss line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/bookwriter/book_writer.h"

namespace symbolkeys {

struct Word {
    const char* heading;      // Shift JIS, also the entry's first line
    const char* gloss;        // the entry's second line
    const char* typedKey;     // the key of subbook 1
    const char* standardKey;  // the key of subbook 2
};

// The words, in text order.
const std::vector<Word>& Words();

// The book; `positions` (when given) gets the text position of each word's
// entry in subbook 1 and then in subbook 2.
bookwriter::BookWriter Book(std::vector<uint32_t>* positions = nullptr);

extern const char kTypedTitle[];     // "記号あり"
extern const char kStandardTitle[];  // "記号なし"

}  // namespace symbolkeys
