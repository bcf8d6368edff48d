// Search: the request a search works on, the hit records it returns, the
// search methods and the operations on hit lists.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "book/book.h"

struct DecodedText;

// ---- Request ------------------------------------------------------------------

constexpr size_t kSearchWordSize = 514;   // bytes of `word` (at most 511 used)
constexpr size_t kMaxWordBytes = 511;
constexpr size_t kMaxKeyCodes = 511;       // codes of every key array, without its 0

// One search's working record: zero-filled before each search and reused by
// every step of it. All code arrays are 0-terminated.
struct SearchRequest {
    char word[kSearchWordSize] = {};           // Shift JIS, NUL-terminated
    uint16_t wideCodes[kMaxKeyCodes + 2] = {};  // full-width Shift JIS codes
    uint16_t jisKey[kMaxKeyCodes + 2] = {};     // the same as JIS X 0208 codes (raw key)
    uint16_t keptKey[kMaxKeyCodes + 2] = {};    // jisKey without the deleted symbols
    uint16_t normalKey[kMaxKeyCodes + 1] = {};  // jisKey normalised for one index
    // The first fault of book data the search met (an index whose pages
    // cannot be read, malformed or looping pages, a text file that does not
    // open, memory): the searches keep returning null for it as for a word
    // that is not there, and this tells the two apart.
    BookFault fault;

    // Copies a word in (cut at kMaxWordBytes, never inside a two-byte character).
    void SetWord(const char* text);
};

// ---- Hits ---------------------------------------------------------------------

enum SearchHitFlag : uint8_t {
    kHitRemembered = 0x01,   // kept by the search history
    kHitLast = 0x02,         // last record of its list
    kHitShowsHeading = 0x04, // the row shows `heading`, not a decoded heading
    kHitOwnText = 0x08,      // `decoded` is the row's own text (a menu row), made once:
                             // released only with its list, never read again
};

// One found entry. Move-only: moving a record to another list leaves the
// source without heading and decoded text, so each is released once.
struct SearchHit {
    std::string heading;              // matched key in display form (Shift JIS)
    uint32_t textPosition = 0;        // entry text; 0 when the index gave block 0
    uint32_t headingPosition = 0;     // entry heading, for the indexes that carry one
    Subbook* subbook = nullptr;       // the subbook searched
    DecodedText* decoded = nullptr;   // decoded heading; owned by the list, released
                                      // with the text reader's release call by FreeHitList
    void* history = nullptr;          // history node that remembers this hit
    uint32_t count = 0;               // first record only: records in the list
    uint8_t flags = 0;                // SearchHitFlag bits

    SearchHit() = default;
    SearchHit(SearchHit&& other) noexcept { *this = std::move(other); }
    SearchHit& operator=(SearchHit&& other) noexcept {
        if (this != &other) {
            heading = std::move(other.heading);
            other.heading.clear();
            textPosition = other.textPosition;
            headingPosition = other.headingPosition;
            subbook = other.subbook;
            decoded = std::exchange(other.decoded, nullptr);
            history = other.history;
            count = other.count;
            flags = other.flags;
        }
        return *this;
    }
    SearchHit(const SearchHit&) = delete;
    SearchHit& operator=(const SearchHit&) = delete;
};

// A hit list: one contiguous array. A search without hits returns no list
// (null), never an empty one. `count` of the first record and kHitLast on the
// last are kept by every operation here (FinishHitList).
struct HitList {
    std::vector<SearchHit> hits;
    size_t size() const { return hits.size(); }
    SearchHit& operator[](size_t i) { return hits[i]; }
    const SearchHit& operator[](size_t i) const { return hits[i]; }
};
using HitListPtr = std::unique_ptr<HitList>;

// Sets `count` in the first record (0 in the others) and kHitLast on the last
// only. Returns null for an empty list, else the list.
HitListPtr FinishHitList(HitListPtr list);

// ---- Search methods (command ids of the search menu) ---------------------------

enum SearchMethod : uint32_t {
    kMethodExact = IDM_SRCH_EXACT,        // 完全一致
    kMethodNormal = IDM_SRCH_NORMAL,      // 通常検索
    kMethodCross = IDM_SRCH_CROSS,        // クロス検索
    kMethodKeyword = IDM_SRCH_KEYWORD,    // 条件検索
    kMethodBackward = IDM_SRCH_BACKWARD,  // 後方一致
    kMethodForward = IDM_SRCH_FORWARD,    // 前方一致
};

// ---- Searching ------------------------------------------------------------------

// Searches every subbook selected in `selection` (bit order) with `method`.
// No subbook selected: string 21 with `owner` (a window or null) and null.
// An alphabetic word that finds nothing in a subbook is retried there word by
// word. Hits keep subbook order. When nothing is found because a damaged
// index could not be searched (ReplacesNotFound(request.fault)), string 40098
// is shown with `owner`.
HitListPtr RunIndexSearch(SearchRequest& request, BookSelection selection, uint32_t method,
                          void* owner);

// Whether a search that found nothing with this fault has shown string 40098
// in place of an answer, so that the caller's "not found" would be wrong. A
// text file that does not open has been shown there already (per index, as
// it happens) and memory with string 2: for those, and without a fault, the
// caller goes on as for a word that is not there.
bool ReplacesNotFound(const BookFault& fault);

// One subbook, one method, base forms included.
HitListPtr SearchSubbook(SearchRequest& request, Subbook* subbook, uint32_t method);

// Normalises the key for one index and collects its matches; prefix = 1 for
// forward matching, 0 for whole-key matching.
HitListPtr SearchIndex(SearchRequest& request, Subbook* subbook, const IndexEntry* entry,
                       int prefix);

// The same for each English base form of the word; the request's word and
// keys are restored afterwards.
HitListPtr SearchBaseForms(SearchRequest& request, Subbook* subbook, const IndexEntry* entry,
                           int prefix);

// ---- Hit list operations ----------------------------------------------------------

// a's records followed by b's, in input order. Both inputs are consumed.
HitListPtr ConcatHits(HitListPtr a, HitListPtr b);
// Records of the shorter list (b on a tie) whose entry (text position and
// subbook) is in the other; the other list's record is taken, in the order of
// the shorter list sorted by text position. Null when nothing matched.
HitListPtr IntersectHits(HitListPtr a, HitListPtr b);
// The shorter list's records missing from the longer one, then the longer
// list (both sorted by text position).
HitListPtr UniteHits(HitListPtr a, HitListPtr b);
// Ascending by textPosition (unsigned); equal positions keep their order.
void SortHits(HitList& list);

// ---- Search limit ------------------------------------------------------------------

constexpr int kDefaultSearchLimit = 5000;
constexpr int kSearchLimitMax = 5000;   // the limit dialog's range is 0 .. this
constexpr int kSearchLimitStep = 500;   // one step of its spin

// A limit within the dialog's range: below 0 gives 0, above the maximum the maximum.
int ClampSearchLimit(int limit);

// The cap for start-up: the stored value when it reads as 0 or more (absent
// reads as 0: no cap), else the built-in 5000.
int LoadSearchLimit();

// Cuts a list to its first `limit` records when limit is not 0 and the list is
// longer; the dropped records are freed, the kept ones moved. limit < 0 reads
// the stored value (LoadSearchLimit). When the new list cannot be made,
// string 2 is shown with `owner` and null returned.
HitListPtr ApplySearchLimit(HitListPtr hits, int limit = -1, void* owner = nullptr);
