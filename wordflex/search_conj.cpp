// The matcher: which block and row of the tables a word belongs to.
#include <cstring>

#include "platform/sjis.h"  // inline only: the DLL links no other library
#include "wordflex/tables.h"

namespace wordflex {

namespace {

bool IsVowel(unsigned char c) {
    // strchr also finds the terminating 0 of its string, hence the extra test.
    return std::strchr("AEIOUaeiou", c) != nullptr && c != 0;
}

bool BlockQualifies(const InflectionBlock& block, const ConjRequest& request, size_t wordLength) {
    if (block.selector2 != request.tableClass) return false;
    // Only the word class has a wildcard, -1; the table class must be equal.
    if (block.selector1 != -1 && block.selector1 != request.wordClass) return false;
    if (block.suffixCount != 0) {
        if (block.suffixes == nullptr) return false;
        bool endsWithOne = false;
        for (unsigned i = 0; i < block.suffixCount && !endsWithOne; ++i) {
            const char* suffix = block.suffixes[i];
            endsWithOne = suffix != nullptr && EndsWithAtBoundary(request.word, wordLength, suffix);
        }
        if (!endsWithOne) return false;
    }
    if (block.pairCode != 0) {
        if (request.pairCount == 0 || request.pairs == nullptr) return false;
        bool listed = false;
        // Codes sit at the even offsets 0, 2, 4. The cast makes a byte 0xFF compare equal to a
        // pairCode of -1.
        for (unsigned i = 0; i < request.pairCount && !listed; ++i)
            listed = static_cast<int8_t>(request.pairs[2 * i]) == block.pairCode;
        if (!listed) return false;
    }
    return true;
}

bool RowMatches(const InflectionRow& row, char kind, const char* word, size_t wordLength) {
    // A row without a key takes every word, so rows after it in the same block are not reached.
    if (row.key == nullptr) return true;
    if (kind == 'i') return std::strcmp(word, row.key) == 0;
    return TailMatchesPattern(word, wordLength, row.key);
}

bool SearchList(const InflectionBlock* block, char kind, ConjRequest& request) {
    const size_t wordLength = std::strlen(request.word);
    for (; block != nullptr; block = block->next) {
        // The first match in list order wins, and a block that qualifies but has no matching row
        // does not end the search.
        if (!BlockQualifies(*block, request, wordLength)) continue;
        for (const InflectionRow* row = block->rows; row != nullptr; row = row->next) {
            if (!RowMatches(*row, kind, request.word, wordLength)) continue;
            request.matchedBlock = block;
            request.matchedRow = row;
            request.matchedKind = kind;
            return true;
        }
    }
    return false;
}

}  // namespace

bool IsCharacterBoundary(const char* text, size_t length, size_t at) {
    if (at > length) return false;
    size_t i = 0;
    // A trail byte can have the value of an ASCII letter, so the walk starts at the front. After a
    // leading double-byte character i goes from 0 to 2, so offset 1 yields false.
    while (i < at)
        i += IsSjisLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    return i == at;
}

bool EndsWithAtBoundary(const char* word, size_t length, const char* ending) {
    const size_t endingLength = std::strlen(ending);
    if (endingLength > length) return false;
    const size_t start = length - endingLength;
    return std::memcmp(word + start, ending, endingLength) == 0 &&
           IsCharacterBoundary(word, length, start);
}

bool TailMatchesPattern(const char* word, size_t length, const char* pattern) {
    const size_t wanted = std::strlen(pattern);
    size_t characters = 0;
    for (size_t i = 0; i < length; ++characters)
        i += IsSjisLeadByte(static_cast<unsigned char>(word[i])) ? 2 : 1;
    if (characters < wanted) return false;

    size_t i = 0;
    // Skips to the tail, counted in characters. For "happy" and the pattern kWordflexNonVowel
    // followed by y, 5 - 2 = 3 are skipped, then p and y match; "play" fails on its a.
    for (size_t skip = characters - wanted; skip > 0; --skip)
        i += IsSjisLeadByte(static_cast<unsigned char>(word[i])) ? 2 : 1;
    for (size_t p = 0; p < wanted; ++p) {
        const unsigned char c = static_cast<unsigned char>(word[i]);
        // A lead byte at the very end of the word has no partner and is treated as a single byte.
        const bool doubleByte = IsSjisLeadByte(c) && i + 1 < length;
        const char want = pattern[p];
        if (want == kWordflexNonVowel) {
            if (!doubleByte && IsVowel(c)) return false;
        } else if (want == kWordflexVowel) {
            if (doubleByte || !IsVowel(c)) return false;
        } else if (doubleByte || c != static_cast<unsigned char>(want)) {
            return false;
        }
        i += doubleByte ? 2 : 1;
    }
    return true;
}

int FindConjugation(ConjRequest* request) {
    if (request == nullptr || request->word == nullptr) return 0;
    // The irregular list goes first, so a word found there is not given to the rules. When all
    // three searches fail, the out fields keep the caller's values.
    if (SearchList(request->irregularBlocks, 'i', *request)) return 1;
    if (SearchList(request->secondBlocks, 'j', *request)) return 1;
    if (SearchList(request->ruleBlocks, 'r', *request)) return 1;
    return 0;
}

}  // namespace wordflex
