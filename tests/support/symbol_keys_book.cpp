/*
 * Builds a book of two subbooks from one word table, with the same text in both and different
 * search keys. For each subbook the text is encoded first while the start of each entry is noted.
 * The text is then appended as blocks, and only then can the noted offsets become the positions
 * that the index records carry. Each word is indexed twice, by its key and by its key reversed.
 */
#include "tests/support/symbol_keys_book.h"

#include <algorithm>

#include "tools/bookwriter/index_writer.h"
#include "tools/bookwriter/text_encoder.h"

namespace symbolkeys {

const char kTypedTitle[] = "記号あり";
const char kStandardTitle[] = "記号なし";

// Α and α have separate typed keys but share the standard key Α, and Ｃ＋＋言語 falls together with Ｃ言語
// in the same way. Changing the order moves the entries and the positions Book reports.
const std::vector<Word>& Words() {
    static const std::vector<Word> words = {
        {"ひゃく【一〇〇】", "one hundred", "一〇〇", "一"},
        {"いち【一】", "one", "一", "一"},
        {"アルファせん【α線】", "alpha ray", "α線", "Α線"},
        {"アルファ【α】", "alpha, the small letter", "α", "Α"},
        {"アルファ【Α】", "Alpha, the capital letter", "Α", "Α"},
        {"キューアンドエー【Ｑ＆Ａ】", "questions and answers", "Ｑ＆Ａ", "ＱＡ"},
        {"キュー【Ｑ】", "the letter Q", "Ｑ", "Ｑ"},
        {"シープラスプラスげんご【Ｃ＋＋言語】", "the C++ language", "Ｃ＋＋言語", "Ｃ言語"},
        {"シーげんご【Ｃ言語】", "the C language", "Ｃ言語", "Ｃ言語"},
        {"ひゃく【１００】", "a hundred, in figures", "１００", "１００"},
        {"おなじく【〃】", "the ditto mark", "〃", "〃"},
        {"ミスター【Ｍｒ．】", "mister", "ＭＲ", "ＭＲ"},
    };
    return words;
}

namespace {

constexpr uint8_t kStyle1 = 0x41, kStyle2 = 0x55, kStyle3 = 0x54;  // FreePWING's

void AddSubbook(bookwriter::BookWriter& book, const char* title, const char* directory, bool typed,
                std::vector<uint32_t>* positions) {
    using namespace bookwriter;
    SubbookWriter& subbook = book.AddSubbook(title, directory);
    TextEncoder text;
    std::vector<uint32_t> offsets;
    for (const Word& word : Words()) {
        offsets.push_back(uint32_t(text.Size()));
        text.BeginEntry(1, word.heading).NarrowAscii(true).Text(word.gloss).NarrowAscii(false).Newline();
    }
    const uint32_t block = subbook.honmon.AppendBlocks(text.bytes());
    // Rounds up: a text one byte longer than a block takes two.
    const uint32_t blocks = uint32_t((text.Size() + kBlockBytes - 1) / kBlockBytes);
    subbook.AddIndex(0x00, block, blocks);
    std::vector<IndexKeyRecord> forward, backward;
    for (size_t i = 0; i < Words().size(); ++i) {
        // Blocks count from 1 and positions from 0, so offset 0 of block 1 is position 0.
        const uint32_t position = (block - 1) * kBlockBytes + offsets[i];
        if (positions) positions->push_back(position);
        KeyCodes key = JisKey(typed ? Words()[i].typedKey : Words()[i].standardKey);
        forward.push_back({key, position, position});
        // The forward record already holds its own copy, so the key can be reversed in place.
        std::reverse(key.begin(), key.end());
        backward.push_back({key, position, position});
    }
    for (auto [id, records] : {std::pair{uint8_t(0x91), &forward}, std::pair{uint8_t(0x71), &backward}}) {
        AppendIndex(subbook, id, *records);
        // Takes the last entry to be the one AppendIndex just added, so nothing may add another
        // index in between.
        IndexTableEntry& entry = subbook.indexEntries.back();
        entry.availability = 2;
        entry.styleFlags1 = kStyle1;
        entry.styleFlags2 = kStyle2;
        entry.styleFlags3 = kStyle3;
    }
}

}  // namespace

// Positions are appended, not replaced: given an empty vector, word i of the second subbook is at
// Words().size() + i.
bookwriter::BookWriter Book(std::vector<uint32_t>* positions) {
    bookwriter::BookWriter book;
    AddSubbook(book, kTypedTitle, "KIGOU", true, positions);
    AddSubbook(book, kStandardTitle, "HYOUJUN", false, positions);
    return book;
}

}  // namespace symbolkeys
