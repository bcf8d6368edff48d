// Search key preparation and normalisation.
#include "search/key.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsHiraganaJis(uint16_t c) { return c >= 0x2421 && c <= 0x2473; }
bool IsKatakanaJis(uint16_t c) { return c >= 0x2521 && c <= 0x2576; }

// Vowel (あいうえお as 0..4) of a hiragana cell, -1 for ん and the non-kana.
int VowelOfHiraganaCell(uint16_t cell) {
    // Cells 0x21..0x73 of row 4 (ぁ..ん), vowel index per cell.
    static const int8_t kVowels[0x53] = {
        0, 0, 1, 1, 2, 2, 3, 3, 4, 4,  // ぁあぃいぅうぇえぉお
        0, 0, 1, 1, 2, 2, 3, 3, 4, 4,  // かがきぎくぐけげこご
        0, 0, 1, 1, 2, 2, 3, 3, 4, 4,  // さざしじすずせぜそぞ
        0, 0, 1, 1, 2, 2, 2, 3, 3, 4, 4,  // ただちぢっつづてでとど
        0, 1, 2, 3, 4,                 // なにぬねの
        0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4,  // はばぱひびぴふぶぷへべぺほぼぽ
        0, 1, 2, 3, 4,                 // まみむめも
        0, 0, 2, 2, 4, 4,              // ゃやゅゆょよ
        0, 1, 2, 3, 4,                 // らりるれろ
        0, 0, 1, 3, 4,                 // ゎわゐゑを
        -1,                            // ん
    };
    // The table has one byte per cell, so sizeof is also its entry count. か (0x242B) has cell
    // 0x2B, index 10, vowel 0. A cell outside the table gives -1.
    const int k = int(cell) - 0x21;
    if (k < 0 || k >= int(sizeof kVowels)) return -1;
    return kVowels[k];
}

// The code that replaces a long-vowel mark after `previous`.
uint16_t LongVowelReplacement(uint16_t previous) {
    static const uint16_t kHiraganaVowels[5] = {0x2422, 0x2424, 0x2426, 0x2428, 0x242A};
    static const uint16_t kKatakanaVowels[5] = {0x2522, 0x2524, 0x2526, 0x2528, 0x252A};
    // When the code before has no vowel, as with ん or a letter, the result is that code itself, so
    // the mark turns into a repeat of it.
    if (IsHiraganaJis(previous)) {
        const int v = VowelOfHiraganaCell(previous & 0xFF);
        return v < 0 ? previous : kHiraganaVowels[v];
    }
    if (IsKatakanaJis(previous)) {
        // These three lie past ん (cell 0x73), where the hiragana vowel table ends, so their vowels
        // are given here.
        if (previous == 0x2574) return kKatakanaVowels[2];  // ヴ
        if (previous == 0x2575) return kKatakanaVowels[0];  // ヵ
        if (previous == 0x2576) return kKatakanaVowels[3];  // ヶ
        // Rows 4 and 5 lay out their kana in the same order up to cell 0x73, so the hiragana table
        // serves katakana by low byte.
        const int v = VowelOfHiraganaCell(previous & 0xFF);
        return v < 0 ? previous : kKatakanaVowels[v];
    }
    return previous;
}

// Each code listed has its plain kana one code below it: が 0x242C, か 0x242B. NormaliseKeyFor
// relies on that when it subtracts 1, and tests katakana by passing the code less 0x100.
bool IsVoicedHiragana(uint16_t c) {
    static const uint16_t kVoiced[] = {0x242C, 0x242E, 0x2430, 0x2432, 0x2434, 0x2436, 0x2438,
                                       0x243A, 0x243C, 0x243E, 0x2440, 0x2442, 0x2445, 0x2447,
                                       0x2449, 0x2450, 0x2453, 0x2456, 0x2459, 0x245C};
    return std::find(std::begin(kVoiced), std::end(kVoiced), c) != std::end(kVoiced);
}
// The plain kana is two codes below, with the voiced one between: は 0x244F, ば 0x2450, ぱ 0x2451.
bool IsSemiVoicedHiragana(uint16_t c) {
    return c == 0x2451 || c == 0x2454 || c == 0x2457 || c == 0x245A || c == 0x245D;
}

}  // namespace

// ---- Classes ----------------------------------------------------------------------

int CodeClass(uint16_t c) {
    // Codes here are Shift JIS, unlike the JIS codes of the helpers above. 0x837F is left out
    // because 0x7F is no trail byte. 、 。 the voiced marks and ー count as kana, so they do not make
    // a kana word mixed.
    if ((c >= 0x829F && c <= 0x82F1) || (c >= 0x8340 && c <= 0x8396 && c != 0x837F) ||
        c == 0x8141 || c == 0x8142 || c == 0x814A || c == 0x814B || c == 0x815B)
        return kKeyClassKana;
    if ((c >= 0x8146 && c <= 0x8149) || (c >= 0x8165 && c <= 0x8168) || c == 0x818C ||
        c == 0x818D || (c >= 0x8260 && c <= 0x829A) || (c >= 0x839F && c <= 0x8491))
        return kKeyClassAlphabet;
    // The ranges also span byte pairs that are no characters; the conversion test weeds those out.
    if (((c >= 0x889F && c <= 0x9872) || (c >= 0x989F && c <= 0xEAA4)) && SjisToJis(c) != 0)
        return kKeyClassKanji;
    if (c == 0x8140 || (c >= 0x8143 && c <= 0x8145) || c == 0x815D || c == 0x817C)
        return kKeyClassSeparator;
    // Full-width digits (0x824F to 0x8258) end up here, so ClassifyKey lets them stand beside any
    // other class.
    return kKeyClassNone;
}

int ClassifyKey(const uint16_t* codes) {
    if (codes[0] == 0) return kKeyClassNone;
    size_t i = 0;
    int c = kKeyClassNone;
    // Finds the first code that decides the class, passing over separators and unclassified codes.
    // If the string ends first, c is left as the class of its last code.
    while (codes[i] != 0) {
        c = CodeClass(codes[i]);
        if (c != kKeyClassNone && c != kKeyClassSeparator) break;
        ++i;
    }
    if (codes[i] != 0) {
        for (size_t k = i + 1; codes[k] != 0; ++k) {
            const int other = CodeClass(codes[k]);
            if (other != c && other != kKeyClassSeparator && other != kKeyClassNone)
                return kKeyClassMixed;
        }
    }
    // Kanji has no result of its own: a word of kanji alone is reported as mixed, like kanji with
    // kana.
    if (c == kKeyClassKanji || c == kKeyClassSeparator) return kKeyClassMixed;
    return c;
}

// ---- Preparation ------------------------------------------------------------------

void SearchRequest::SetWord(const char* text) {
    // Clearing comes first, so a null text leaves an empty word and the copy below is already
    // terminated. For the same reason text must not point into word.
    std::memset(word, 0, sizeof word);
    if (!text) return;
    // A character cut by the limit or by the end of the text is dropped.
    const size_t end = SjisCutLength(std::string_view(text, strnlen(text, kMaxWordBytes)), kMaxWordBytes,
                                     LoneLeadByte::kDropped);
    std::memcpy(word, text, end);
}

// Trims word in place, then derives wideCodes (Shift JIS) from it and jisKey from those. It has to
// run after SetWord and before NormaliseKeyFor, which reads jisKey.
void PrepareKey(SearchRequest& request) {
    char copy[kSearchWordSize] = {};
    std::memcpy(copy, request.word, kMaxWordBytes);  // word is NUL-terminated within 514

    // Leading blanks: ASCII and full-width spaces, CR LF pairs.
    size_t start = 0;
    for (;;) {
        const uint8_t b = uint8_t(copy[start]);
        if (b == ' ') {
            start += 1;
        } else if (b == 0x81 && uint8_t(copy[start + 1]) == 0x40) {
            start += 2;
        } else if (b == '\r' && copy[start + 1] == '\n') {
            start += 2;
        } else {
            break;
        }
    }
    // End of the word, then trailing blanks, character by character.
    size_t end = start;
    size_t lastKept = start;  // end of the last character that is not a blank
    // Blanks at the end can only be told by walking forwards. メ followed by @ is 0x83 0x81 0x40,
    // and its last two bytes look like a full-width space when read from the back. A word of
    // blanks alone leaves lastKept at start, which gives an empty word.
    while (end < kMaxWordBytes && copy[end] != '\0') {
        const uint8_t b = uint8_t(copy[end]);
        size_t width = 1;
        if (IsSjisLeadByte(b)) {
            // A lead byte without its second byte ends the word and, as lastKept has not moved, is
            // cut off. The decoding loop below therefore finds both bytes of each wide character
            // inside length.
            if (end + 1 >= kMaxWordBytes || copy[end + 1] == '\0') break;
            width = 2;
        }
        const bool blank = (width == 1 && b == ' ') ||
                           (width == 2 && b == 0x81 && uint8_t(copy[end + 1]) == 0x40);
        end += width;
        if (!blank) lastKept = end;
    }
    end = lastKept;

    std::memset(request.word, 0, sizeof request.word);
    std::memcpy(request.word, copy + start, end - start);
    const size_t length = end - start;

    // Full-width codes.
    size_t n = 0;
    // Codes beyond kMaxKeyCodes are left out of the key, though word keeps their bytes.
    for (size_t i = 0; i < length && n < kMaxKeyCodes;) {
        const uint8_t b = uint8_t(request.word[i]);
        if (IsSjisLeadByte(b)) {
            request.wideCodes[n++] = uint16_t((b << 8) | uint8_t(request.word[i + 1]));
            i += 2;
            continue;
        }
        uint16_t code = WideFormOfByte(b);
        i += 1;
        if (i < length) {
            // A non-zero result means that this byte and the next form one character, such as
            // half-width ｶ and its voiced mark giving ガ. Both bytes are then used up for a single
            // code.
            if (const uint16_t marked = WideFormOfMarkedKana(b, uint8_t(request.word[i]))) {
                code = marked;
                i += 1;
            }
        }
        request.wideCodes[n++] = code;
    }
    std::fill(request.wideCodes + n, std::end(request.wideCodes), uint16_t(0));

    // JIS codes; the first code that does not convert ends the key.
    size_t k = 0;
    for (; k < n; ++k) {
        const uint16_t jis = SjisToJis(request.wideCodes[k]);
        // wideCodes is not shortened to match: if the second of three codes fails to convert,
        // jisKey holds one code and wideCodes still three.
        if (jis == 0) break;
        request.jisKey[k] = jis;
    }
    std::fill(request.jisKey + k, std::end(request.jisKey), uint16_t(0));
}

// Decides whether NormaliseKeyFor obeys the index's style flags or takes them all as 0. The
// multi-condition index is tested first, so it is styled even when globalAvailability is 1.
bool IndexIsStyled(uint8_t globalAvailability, uint8_t indexId, uint8_t availability) {
    if (indexId == kIndexMultiCondition) return true;
    if (globalAvailability == 1) return false;
    if (globalAvailability == 0) return availability != 1;
    return true;
}

void NormaliseKey(SearchRequest& request, const IndexTable* table, const IndexEntry* entry, KeyForm form) {
    const uint8_t global = table ? table->globalAvailability : 0;
    if (!entry) {
        // All flags are 0 here, so the rules come out the same whatever globalAvailability says:
        // every folding on, and ー replaced by a vowel.
        NormaliseKeyFor(request, global, 0, 1, 0, 0, 0, form);
        return;
    }
    NormaliseKeyFor(request, global, entry->indexId, entry->availability, entry->styleFlags1,
                    entry->styleFlags2, entry->styleFlags3, form);
}

namespace {

// Symbols the standard key drops: rows 1 and 2 but for ・, the repeat marks,
// ー, ’ and −; rows 9 to 15.
bool IsDroppedSymbol(uint16_t a) {
    // 0x2133 to 0x213A meet neither half of the test and stay, as do the four codes named. The
    // full-width space 0x2121 is dropped, which joins the words on either side of it.
    if (a > 0x2120 && a < 0x22FF &&
        ((a < 0x2133 && a != 0x2126) || (a > 0x213A && a != 0x213C && a != 0x2147 && a != 0x215D)))
        return true;
    // Lead bytes 0x28 to 0x2F, which are rows 8 to 15.
    return a > 0x2800 && a < 0x2FFF;
}

bool IsSmallGreekOrCyrillic(uint16_t a) {
    return (a >= 0x2641 && a <= 0x2658) || (a >= 0x2751 && a <= 0x2771);
}

}  // namespace

// False means that the standard form and the other form give the same keys. The two tests mirror
// the places where NormaliseKeyFor looks at `standard`; a new use of it there needs a matching
// test here.
bool TypedKeyCanDiffer(const uint16_t* jisKey) {
    for (size_t n = 0; n < kMaxKeyCodes && jisKey[n] != 0; ++n)
        if (IsDroppedSymbol(jisKey[n]) || IsSmallGreekOrCyrillic(jisKey[n])) return true;
    return false;
}

// One pass over jisKey fills two keys: keptKey with the codes as typed, and normalKey with the
// folded ones. The conditions test the typed code `a` while the changes add up in `out`, so
// foldings combine: ガ 0x252C becomes 0x242C as hiragana, then 0x242B (か) without its voicing.
void NormaliseKeyFor(SearchRequest& request, uint8_t globalAvailability, uint8_t indexId,
                     uint8_t availability, uint8_t styleFlags1, uint8_t styleFlags2,
                     uint8_t styleFlags3, KeyForm form) {
    const bool standard = form == KeyForm::kStandard;
    const bool styled = IndexIsStyled(globalAvailability, indexId, availability);
    // A field of 0 asks for the folding, which is why an unstyled index gets them all. With
    // styleFlags1 = 0x42, katakana is kept (1), case folded (0), marks dropped (0) and ー dropped
    // (2).
    auto field = [&](uint8_t flags, uint8_t mask, int shift) {
        return styled ? (flags & mask) >> shift : 0;
    };
    const bool foldKatakana = field(styleFlags1, 0xC0, 6) == 0;
    const bool foldCase = field(styleFlags1, 0x30, 4) == 0;
    const bool dropMarks = field(styleFlags1, 0x0C, 2) == 0;
    // 0 replaces ー by a vowel, 2 drops it, and 1 or 3 leave it in the key.
    const int longVowel = field(styleFlags1, 0x03, 0);
    const bool foldSmallTsu = field(styleFlags2, 0xC0, 6) == 0;
    const bool foldContracted = field(styleFlags2, 0x30, 4) == 0;
    const bool foldSmallVowel = field(styleFlags2, 0x0C, 2) == 0;
    const bool foldVoiced = field(styleFlags2, 0x03, 0) == 0;
    const bool foldSemiVoiced = field(styleFlags3, 0xC0, 6) == 0;

    size_t i = 0, j = 0;
    for (size_t n = 0; n < kMaxKeyCodes && request.jisKey[n] != 0; ++n) {
        const uint16_t a = request.jisKey[n];
        if (standard && IsDroppedSymbol(a)) continue;
        uint16_t out = a;
        // Stored before the mark rules can skip the code, so keptKey still has a ・ or ー that
        // normalKey lacks. The two keys may differ in length, hence the separate counters.
        request.keptKey[i++] = a;
        if (foldKatakana && a >= 0x2501 && a <= 0x25FE) out = uint16_t(out - 0x100);
        // Small letters lie 0x20 above their capitals in the Latin and Greek rows but 0x30 in the
        // Cyrillic one: 0x2751 becomes 0x2721. Greek and Cyrillic are folded only for the standard
        // form.
        if (foldCase) {
            if ((a >= 0x60 && a <= 0x7A) || (a >= 0x2360 && a <= 0x237A) || (standard && a >= 0x2641 && a <= 0x2658))
                out = uint16_t(out - 0x20);
            else if (standard && a >= 0x2751 && a <= 0x2771)
                out = uint16_t(out - 0x30);
        }
        if ((a == 0x2147 || a == 0x215D || a == 0x2126) && dropMarks) continue;
        // The vowel is taken from normalKey, whose last code is already folded. カーー (0x252B 0x213C
        // 0x213C) with katakana folding gives 0x242B 0x2422 0x2422: the second mark sees the あ put
        // in for the first.
        if (a == 0x213C) {
            if (longVowel == 2) continue;
            // With no code before it the mark stays as it is.
            if (longVowel == 0 && j > 0) out = LongVowelReplacement(request.normalKey[j - 1]);
        }
        if (foldSmallTsu && (a == 0x2443 || a == 0x2543)) out = uint16_t(out + 1);
        if (foldContracted) {
            if (a == 0x2463 || a == 0x2465 || a == 0x2467 || a == 0x2563 || a == 0x2565 ||
                a == 0x2567 || a == 0x246E)
                out = uint16_t(out + 1);
            else if (a == 0x2575)
                out = 0x252B;
            else if (a == 0x2576)
                out = 0x2531;
        }
        // Small vowels sit on the odd codes, each just before its full-size form: ぃ 0x2423, い
        // 0x2424.
        if (foldSmallVowel && ((a >= 0x2421 && a <= 0x2429 && (a & 1)) || (a >= 0x2521 && a <= 0x2529 && (a & 1))))
            out = uint16_t(out + 1);
        if (foldVoiced && (IsVoicedHiragana(a) || IsVoicedHiragana(uint16_t(a - 0x100))))
            out = uint16_t(out - 1);
        if (foldSemiVoiced && (IsSemiVoicedHiragana(a) || IsSemiVoicedHiragana(uint16_t(a - 0x100))))
            out = uint16_t(out - 2);
        request.normalKey[j++] = out;
    }
    // The zeros end both keys for KeyLength and the key comparisons, and wipe what an earlier,
    // longer key left behind.
    std::fill(request.keptKey + i, std::end(request.keptKey), uint16_t(0));
    std::fill(request.normalKey + j, std::end(request.normalKey), uint16_t(0));
}

// Gives limit when no zero code comes before it, so the array must hold at least limit codes or a
// terminator.
size_t KeyLength(const uint16_t* codes, size_t limit) {
    size_t n = 0;
    while (n < limit && codes[n] != 0) ++n;
    return n;
}

// The terminator stays in place: A B C 0 becomes C B A 0.
void ReverseKey(uint16_t* codes) { std::reverse(codes, codes + KeyLength(codes)); }

// ---- Display ------------------------------------------------------------------------

namespace {

// The display form of every JIS X 0208 code (one or two bytes), built once
// by the rules below: hiragana stay full-width, codes with a half-width
// form take it (letters in lower case, kana with their voiced marks), all
// others are their Shift JIS bytes.
constexpr unsigned kJisRowCells = 94;
struct JisDisplayForms {
    uint8_t length[kJisRowCells * kJisRowCells] = {};
    char bytes[kJisRowCells * kJisRowCells][2] = {};
    JisDisplayForms() {
        for (unsigned j1 = 0x21; j1 <= 0x7E; ++j1) {
            for (unsigned j2 = 0x21; j2 <= 0x7E; ++j2) {
                // Rows lie one after another, 94 cells each: あ (0x2422) is at 3 * 94 + 1 = 283.
                // DisplayFormOfCodes must compute the same index.
                const size_t cell = (j1 - 0x21) * kJisRowCells + (j2 - 0x21);
                const uint16_t sjis = JisToSjis(uint16_t((j1 << 8) | j2));
                char* out = bytes[cell];
                int mark = 0;
                uint8_t half = HalfFormOfCode(sjis, &mark);
                if ((sjis >= 0x829F && sjis <= 0x82F1) || half == 0) {
                    out[0] = char(sjis >> 8);
                    out[1] = char(sjis & 0xFF);
                    length[cell] = 2;
                    continue;
                }
                if (half >= 'A' && half <= 'Z') half = uint8_t(half + 0x20);
                out[0] = char(half);
                length[cell] = 1;
                // The mark goes in the second byte and makes the length 2, so ガ is shown as
                // half-width ｶ and its mark, still within the two bytes of a cell.
                if (mark == 1) out[length[cell]++] = char(kSjisHalfVoicedMark);
                if (mark == 2) out[length[cell]++] = char(kSjisHalfSemiVoicedMark);
            }
        }
    }
};
const JisDisplayForms& TheJisDisplayForms() {
    // Built at the first call; later calls share the finished table, which is not changed again.
    static const JisDisplayForms forms;
    return forms;
}

std::string DisplayFormOfCodes(const uint16_t* codes, size_t count) {
    // Every code gives at most two bytes; short keys are built on the stack.
    constexpr size_t kStackCodes = 256;
    char stack[2 * kStackCodes];
    std::string heap;
    char* out = stack;
    if (count > kStackCodes) {
        heap.resize(count * 2);
        out = heap.data();
    }
    const JisDisplayForms& forms = TheJisDisplayForms();
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t code = codes[i];
        const unsigned j1 = code >> 8, j2 = code & 0xFF;
        // Both bytes must be in range before the table is indexed, as stored keys can hold any
        // bytes.
        if (j1 >= 0x21 && j1 <= 0x7E && j2 >= 0x21 && j2 <= 0x7E) {
            const size_t cell = (j1 - 0x21) * kJisRowCells + (j2 - 0x21);
            out[n++] = forms.bytes[cell][0];
            if (forms.length[cell] == 2) out[n++] = forms.bytes[cell][1];
            continue;
        }
        // Not a JIS code: the bytes as they are, up to a NUL.
        const char hi = char(code >> 8), lo = char(code & 0xFF);
        if (hi == '\0') break;
        out[n++] = hi;
        // The odd last byte of a key arrives as a code with a zero low byte: 0x4100 adds "A" and
        // ends the text.
        if (lo == '\0') break;
        out[n++] = lo;
    }
    if (out == stack) return std::string(stack, n);
    heap.resize(n);
    return heap;
}

// Joins bytes in pairs, high byte first. The five bytes 25 2B 25 2C 41 give 0x252B, 0x252C and
// 0x4100.
size_t CodesOfKey(const uint8_t* keyBytes, size_t length, uint16_t* codes, size_t capacity) {
    size_t n = 0;
    for (size_t i = 0; i + 1 < length + 1 && n < capacity; i += 2) {
        if (i + 1 < length) {
            codes[n++] = uint16_t((keyBytes[i] << 8) | keyBytes[i + 1]);
        } else if (i < length) {
            codes[n++] = uint16_t(keyBytes[i] << 8);  // a trailing single byte
        }
    }
    return n;
}

}  // namespace

std::string HeadingDisplayForm(const uint8_t* keyBytes, size_t length) {
    uint16_t codes[256];
    // 511 bytes make 256 codes, the last from a single byte, which just fills the array.
    const size_t n = CodesOfKey(keyBytes, std::min<size_t>(length, 511), codes, 256);
    return DisplayFormOfCodes(codes, n);
}

std::string ReversedHeadingDisplayForm(const uint8_t* keyBytes, size_t length) {
    uint16_t codes[256];
    size_t n = CodesOfKey(keyBytes, std::min<size_t>(length, 511), codes, 256);
    // Only the codes before an early end are characters of the key.
    size_t used = 0;
    while (used < n && (codes[used] >> 8) != 0) ++used;
    // Reversing beyond `used` would bring a code with a zero high byte to the front, where
    // DisplayFormOfCodes stops at once and returns an empty heading.
    std::reverse(codes, codes + used);
    return DisplayFormOfCodes(codes, used);
}
