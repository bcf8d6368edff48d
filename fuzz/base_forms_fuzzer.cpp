// Any bytes as a search word: base forms and the matcher must stay within
// their limits and never read past the word.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "search/base_forms.h"
#include "wordflex/wordflex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string word(reinterpret_cast<const char*>(data), size);  // stops at a NUL
    auto list = BaseForms(word.c_str());
    if (list) {
        if (list->empty() || list->size() > kMaxRuleCandidates + kMaxIrregularCandidates) std::abort();
        std::set<std::string> distinct(list->begin(), list->end());
        if (distinct.size() != list->size()) std::abort();
        for (const std::string& candidate : *list)
            if (candidate.size() >= kRuleCandidateBufferSize && candidate != word) std::abort();
        FreeBaseForms(list);
    }

    ConjRequest request{};
    request.irregularBlocks = GetEITBL();
    request.ruleBlocks = GetERTBL();
    request.word = word.c_str();
    request.wordClass = size > 0 ? static_cast<int8_t>(data[0] & 0x7F) : 1;
    request.tableClass = static_cast<int8_t>('Q' + (size > 1 ? data[1] % 9 : 3));
    if (SearchConj(&request) == 1 && request.matchedRow == nullptr) std::abort();
    return 0;
}
