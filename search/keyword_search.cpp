// Keyword and multi search.
#include "search/keyword_search.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/report.h"
#include "search/index_walk.h"
#include "search/key.h"
#include "settings/settings.h"

namespace {

// A copy of `text` cut to `limit` bytes, never inside a two-byte character.
std::string CutText(const std::string& text, size_t limit) {
    // A limit that falls between two bytes drops the lead byte too: three two-byte characters cut
    // to 5 bytes leave 4.
    return CutAtCharacter(text, limit, LoneLeadByte::kDropped);
}

Subbook* FirstSelected(BookSelection selection) {
    // The selection is checked before its first id is asked for. Callers must expect null, also
    // when the id lookup finds no subbook.
    if (CountSelected(selection) == 0) return nullptr;
    return FindSubbookById(NthSelectedId(selection, 0));
}

}  // namespace

// ---- Remembered inputs ----------------------------------------------------------

std::string DialogValueName(uint32_t id, BookSelection selection) {
    // The name ties remembered inputs to the first selected subbook, so id 7 and title "ABC" give
    // "7:ABC". An empty result tells callers to neither read nor write a value.
    const Subbook* subbook = FirstSelected(selection);
    if (!subbook) return std::string();
    char number[16];
    std::snprintf(number, sizeof number, "%u:", unsigned(id));
    // strnlen bounds the read, so a title that fills its whole array without a terminator is still
    // handled.
    return std::string(number) + std::string(subbook->title, strnlen(subbook->title, sizeof subbook->title));
}

// Ids come from the position in `texts`, so skipped empty texts leave gaps: "cat", "", "dog" from
// firstId 100 give "100:cat/102:dog/".
std::string BuildDialogValue(const std::vector<std::string>& texts, int firstId) {
    std::string value;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].empty()) continue;
        value += std::to_string(firstId + int(i));
        value += ':';
        value += texts[i];
        value += '/';
    }
    return value;
}

std::vector<std::pair<int, std::string>> ParseDialogValue(const std::string& value, int firstId,
                                                          int lastId) {
    std::vector<std::pair<int, std::string>> pieces;
    size_t start = 0;
    while (start < value.size()) {
        size_t end = value.find('/', start);
        if (end == std::string::npos) end = value.size();
        const std::string piece = value.substr(start, end - start);
        // Stepping past the slash ends the loop both after a closing slash and after a last piece
        // without one.
        start = end + 1;
        const size_t colon = piece.find(':');
        // At most five digits may precede the colon, so the number stays within 99999 and cannot
        // overflow an int.
        if (colon == std::string::npos || colon == 0 || colon > 5) continue;
        int id = 0;
        bool digits = true;
        for (size_t i = 0; i < colon; ++i) {
            if (piece[i] < '0' || piece[i] > '9') digits = false;
            else id = id * 10 + (piece[i] - '0');
        }
        // Callers subtract firstId to get a slot, so ids outside the range must not get through.
        if (!digits || id < firstId || id > lastId) continue;
        // Only the first colon separates, so later colons remain part of the text. Duplicate ids
        // are all returned in stored order, and the caller picks one.
        pieces.emplace_back(id, piece.substr(colon + 1));
    }
    return pieces;
}

// Returns one text for each id from firstId to lastId, which must not be below firstId. The texts
// stay empty when the name is empty or the value cannot be read.
std::vector<std::string> LoadDialogTexts(const std::string& name, int firstId, int lastId,
                                         bool firstPieceWins) {
    std::vector<std::string> texts(size_t(lastId - firstId + 1));
    if (name.empty()) return texts;
    std::vector<char> buffer(kDialogValueSize, '\0');
    if (!RegReadString(name.c_str(), buffer.data(), buffer.size())) return texts;
    // The last byte is forced to 0 so that reading the buffer as a string ends inside it.
    buffer.back() = '\0';
    std::vector<bool> seen(texts.size(), false);
    // The first id tells which dialog is being loaded, and with it the byte limit for each text.
    const size_t limit = firstId == kKeywordFirstEditId ? kKeywordEditBytes : kMultiEditBytes;
    for (auto& [id, text] : ParseDialogValue(buffer.data(), firstId, lastId)) {
        const size_t slot = size_t(id - firstId);
        // For "100:a/100:b/" slot 0 gets "a" when the first piece wins and "b" otherwise. `seen`
        // is kept apart from the text because an empty first piece also counts.
        if (firstPieceWins && seen[slot]) continue;
        seen[slot] = true;
        texts[slot] = CutText(text, limit);
    }
    return texts;
}

// ---- Keyword search -------------------------------------------------------------

HitListPtr KeywordSearch(const std::array<std::string, kKeywordEditCount>& edits,
                         BookSelection selection, void* owner, BookFault* fault) {
    try {
        std::vector<std::string> texts;
        for (const std::string& edit : edits) texts.push_back(CutText(edit, kKeywordEditBytes));
        // Inputs are stored before the search, so they are remembered even when nothing is found
        // or all edits are empty.
        const std::string name = DialogValueName(kMethodKeyword, selection);
        if (!name.empty()) RegWriteString(name.c_str(), BuildDialogValue(texts, kKeywordFirstEditId).c_str());

        std::vector<std::vector<std::string>> rows;
        // Filled edits are gathered by row and a wholly empty row is dropped, since it would
        // otherwise count as a row without hits and empty the result.
        for (int row = 0; row < kKeywordEditCount / kKeywordRowLength; ++row) {
            std::vector<std::string> words;
            for (int k = 0; k < kKeywordRowLength; ++k)
                if (!texts[size_t(row * kKeywordRowLength + k)].empty())
                    words.push_back(texts[size_t(row * kKeywordRowLength + k)]);
            if (!words.empty()) rows.push_back(std::move(words));
        }
        if (rows.empty()) return nullptr;

        HitListPtr result;
        auto request = std::make_unique<SearchRequest>();
        for (size_t row = 0; row < rows.size(); ++row) {
            HitListPtr rowHits;
            for (const std::string& word : rows[row]) {
                *request = SearchRequest();
                request->SetWord(word.c_str());
                // Words in a row are alternatives and rows are combined as requirements: a row
                // with "cat" and "dog" and a row with "run" find entries matching (cat or dog) and
                // run.
                rowHits = UniteHits(std::move(rowHits), RunIndexSearch(*request, selection, kMethodKeyword, owner));
                // The fault is passed on after each word because the next reset of the request
                // erases it.
                NoteFault(fault, request->fault);
            }
            // One row without hits settles the whole search, so the remaining rows are not
            // searched.
            if (!rowHits) return nullptr;
            // The first row's hits become the result as they are, as there is nothing yet to
            // intersect them with.
            result = row == 0 ? std::move(rowHits) : IntersectHits(std::move(result), std::move(rowHits));
            if (!result) return nullptr;
        }
        return result;
    } catch (const std::bad_alloc&) {
        ReportString(kStrNoMemory, owner);
        NoteFault(fault, FaultKind::kNoMemory);
        return nullptr;
    }
}

// ---- Multi search ------------------------------------------------------------------

bool FindMultiSearch(BookSelection selection, uint32_t commandId, Subbook** subbook,
                     const IndexEntry** entry) {
    // Only the first selected subbook is consulted, even when several are selected. On false, the
    // two output pointers are left untouched.
    Subbook* first = FirstSelected(selection);
    if (!first) return false;
    for (const MultiSearchSlot& slot : first->multiSearches) {
        // A slot with a matching command but no entry is passed over, so success always delivers a
        // non-null entry.
        if (slot.commandId == commandId && slot.entry) {
            *subbook = first;
            *entry = slot.entry;
            return true;
        }
    }
    return false;
}

// The pointer refers into `condition` and is valid only as long as that object and its index list
// stay unchanged.
const MultiSearchIndex* FindConditionIndex(const MultiSearchEntry& condition, uint8_t indexId) {
    for (const MultiSearchIndex& index : condition.indexes)
        if (index.indexId == indexId) return &index;
    return nullptr;
}

// Searches one condition of a multi search and returns null both for no hits and for failure; only
// `fault` tells the two apart.
HitListPtr SearchCondition(Subbook* subbook, const IndexEntry* multiEntry,
                           const MultiSearchEntry& condition, const char* word, BookFault* fault) {
    if (!subbook || !multiEntry) return nullptr;
    try {
        auto request = std::make_unique<SearchRequest>();
        request->SetWord(word);
        PrepareKey(*request);
        // A condition with a candidate list is searched with the prepared JIS key as it stands,
        // without the style conversions NormaliseKey would apply.
        if (FindConditionIndex(condition, kConditionCandidates)) {
            std::memcpy(request->normalKey, request->jisKey, sizeof request->normalKey);
            request->normalKey[kMaxKeyCodes] = 0;
            std::memcpy(request->keptKey, request->jisKey, sizeof request->keptKey);
        } else {
            NormaliseKey(*request, subbook->indexTable, multiEntry);
        }
        // Normalising can leave nothing of the word, and an empty key is not looked up.
        if (request->normalKey[0] == 0) return nullptr;
        // The multi-condition index is preferred, with the mixed word index as the fallback; a
        // condition with neither gives no hits.
        const MultiSearchIndex* index = FindConditionIndex(condition, kIndexMultiCondition);
        if (!index) index = FindConditionIndex(condition, kIndexWordMixed);
        if (!index) return nullptr;
        const std::string path = TextFilePath(subbook);
        BookFile file = BookFile::Open(path);
        if (!file) {
            NoteFault(fault, FaultKind::kCannotOpen, path);
            return nullptr;
        }
        IndexPageReader reader(file, index->startPage, index->pageCount);
        // Fault reporting is set up before DescendIndex reads through this reader, so that faults
        // from the descent are recorded as well.
        reader.ReportFaultsTo(fault, path);
        const uint32_t leaf = DescendIndex(reader, *request, index->startPage);
        if (leaf == 0) return nullptr;
        HitListPtr hits = CollectLeafHits(reader, *request, leaf, index->indexId, 1);
        // CollectLeafHits is not given the subbook, so each hit is tagged with it here.
        if (hits)
            for (SearchHit& hit : hits->hits) hit.subbook = subbook;
        return hits;
    } catch (const std::bad_alloc&) {
        ReportString(kStrNoMemory);
        NoteFault(fault, FaultKind::kNoMemory);
        return nullptr;
    }
}

HitListPtr MultiSearch(Subbook* subbook, const IndexEntry* multiEntry, uint32_t commandId,
                       BookSelection selection, const std::vector<std::string>& texts, BookFault* fault) {
    if (!subbook || !multiEntry) return nullptr;
    try {
        const size_t conditions = std::min<size_t>(multiEntry->multiSearch.size(), kMultiConditionLimit);
        // One slot for each condition, filled or not, keeps the stored ids in line with the input
        // positions.
        std::vector<std::string> stored(conditions);
        HitListPtr result;
        bool first = true;
        for (size_t j = 0; j < conditions && j < texts.size(); ++j) {
            const std::string text = CutText(texts[j], kMultiEditBytes);
            // An empty input sets no requirement, unlike a filled one without hits, which ends the
            // search.
            if (text.empty()) continue;
            stored[j] = text;
            HitListPtr hits = SearchCondition(subbook, multiEntry, multiEntry->multiSearch[j], text.c_str(), fault);
            // Leaving here skips the write below, so the previously remembered inputs stay as they
            // were.
            if (!hits) return nullptr;
            // The flag is needed because the first filled condition need not be number 0: with
            // only inputs 1 and 3 filled, input 1 starts the result and input 3 narrows it.
            result = first ? std::move(hits) : IntersectHits(std::move(result), std::move(hits));
            first = false;
            if (!result) return nullptr;
        }
        // Written after every search that did not fail on a condition, also when
        // no condition was filled (the empty inputs are remembered then).
        const std::string name = DialogValueName(commandId, selection);
        if (!name.empty()) RegWriteString(name.c_str(), BuildDialogValue(stored, kMultiFirstEditId).c_str());
        return result;
    } catch (const std::bad_alloc&) {
        ReportString(kStrNoMemory);
        NoteFault(fault, FaultKind::kNoMemory);
        return nullptr;
    }
}

// Gives the start of the condition's candidate list as a text position at offset 0 of its first
// page. 0 means there is no list, and a start page of 0 counts as none.
uint32_t CandidateListPosition(const MultiSearchEntry& condition) {
    const MultiSearchIndex* list = FindConditionIndex(condition, kConditionCandidates);
    if (!list || list->startPage == 0) return 0;
    return MakeTextPosition(list->startPage, 0);
}
