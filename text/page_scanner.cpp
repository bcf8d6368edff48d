// The page scanner: reads a text file backwards from the start of a text,
// recognising escape blocks by their closing codes, to find where the
// previous text begins.
#include <new>

#include "platform/report.h"
#include "text/escape_codes.h"
#include "text/text.h"
#include "text/text_file.h"

using namespace textcodes;

namespace {

constexpr uint32_t kBlockBytes = kBlockSize;
constexpr int kHeadingLookBack = 4;  // words between a keyword and its indent code

enum class BackAction : uint8_t {
    None,          // read back to the opening code
    NestedText,    // scan back to the opening code
    Newline,
    LeaveNarrow,
    EnterNarrow,
    SmallText,     // width unit 1 inside, scan back to the opening code
    KeepTogether,
    SkipRaw,       // read back to the opening code without interpreting
    WithOperand,   // scan until the opening stands 2 words back, consume operand and opening
    Keyword,
    CdAudio,       // 5 operands
    Sound,         // 7 operands
    ColourPicture, // 9 operands
};

struct BackEntry {
    uint16_t opening;
    uint16_t closing;
    BackAction action;
};

constexpr BackEntry kBackScanTable[] = {
    {0x1F02, 0x1F03, BackAction::NestedText},
    {0x1F0A, 0x1F0A, BackAction::Newline},
    {0x1F04, 0x1F04, BackAction::LeaveNarrow},
    {0x1F05, 0x1F05, BackAction::EnterNarrow},
    {0x1F06, 0x1F07, BackAction::SmallText},
    {0x1F0B, 0x1F0C, BackAction::NestedText},
    {0x1F0E, 0x1F0F, BackAction::SmallText},
    {0x1F10, 0x1F11, BackAction::KeepTogether},
    {0x1F12, 0x1F13, BackAction::NestedText},
    {0x1F14, 0x1F15, BackAction::SkipRaw},
    {0x1FE0, 0x1FE1, BackAction::WithOperand},
    {0x1FE2, 0x1FE3, BackAction::WithOperand},
    {0x1FE4, 0x1FE5, BackAction::WithOperand},
    {0x1FE6, 0x1FE7, BackAction::WithOperand},
    {0x1F41, 0x1F61, BackAction::Keyword},
    {0x1F48, 0x1F68, BackAction::CdAudio},
    {0x1F4A, 0x1F6A, BackAction::Sound},
    {0x1F4D, 0x1F6D, BackAction::ColourPicture},
    {0x1F42, 0x1F62, BackAction::None},
    {0x1F43, 0x1F63, BackAction::None},
    {0x1F44, 0x1F64, BackAction::None},
    {0x1F45, 0x1F65, BackAction::None},
    {0x1F47, 0x1F67, BackAction::None},
    {0x1F49, 0x1F69, BackAction::None},
    {0x1F4B, 0x1F6B, BackAction::None},
    {0x1F4C, 0x1F6C, BackAction::None},
    {0x1F4E, 0x1F6E, BackAction::None},
    {0x1F4F, 0x1F6F, BackAction::None},
    {0x1F31, 0x1F51, BackAction::None},
    {0x1F32, 0x1F52, BackAction::None},
    {0x1F33, 0x1F53, BackAction::None},
    {0x1F34, 0x1F54, BackAction::None},
    {0x1F35, 0x1F55, BackAction::None},
    {0x1F36, 0x1F56, BackAction::None},
    {0x1F37, 0x1F57, BackAction::None},
    {0x1F38, 0x1F58, BackAction::None},
};

// Opening codes of the forward table with a fixed operand or none (0x1F00,
// 0x1F09, 0x1F1A) are not looked up by closing code.
constexpr uint16_t kOtherOpenings[] = {0x1F00, 0x1F09, 0x1F1A};

const BackEntry* FindByClosing(uint16_t w) {
    for (const BackEntry& e : kBackScanTable) {
        if (e.closing == w) return &e;
    }
    return nullptr;
}
bool IsOpeningCode(uint16_t w) {
    for (const BackEntry& e : kBackScanTable) {
        if (e.opening == w) return true;
    }
    for (uint16_t o : kOtherOpenings) {
        if (o == w) return true;
    }
    return false;
}
bool IsBcdWord(uint16_t w) {
    return ((w >> 12) & 15) <= 9 && ((w >> 8) & 15) <= 9 && ((w >> 4) & 15) <= 9 && (w & 15) <= 9;
}

class PageScanner {
public:
    PageScanner(BookFile& file, uint32_t areaStart, int lineLimit, int width, bool stopAtHeading)
        : file_(file), areaStart_(areaStart), lineLimit_(lineLimit), widthLimit_(2 * int64_t(width)),
          stopAtHeading_(stopAtHeading) {}

    int64_t Run(uint32_t position) {
        pos_ = position & ~1u;
        uint16_t w;
        bool ok;
        if (Peek(1, w) && w == kNestedText) {
            Consume(1);
            if (Peek(1, w) && w == kNestedTextEnd) {
                Consume(1);
                ok = ScanBlock(kNestedText, 0);
            } else {
                ok = ScanBlock(0, 0);
            }
        } else {
            ok = ScanBlock(0, 0);
        }
        if (!ok || readError_) return -1;
        if (stopAtHeading_ && headingStart_ >= 0) return headingStart_;
        return candidate_;
    }

    // The file could not give a word the scan needed (at errorPosition_).
    bool ReadError() const { return readError_; }
    uint32_t ErrorPosition() const { return errorPosition_; }

private:
    // ---- Reading backwards ----

    // The word at an absolute position, from one of two cached blocks.
    bool WordAt(uint32_t position, uint16_t& w) {
        uint32_t block = position / kBlockBytes;
        for (Cache& c : caches_) {
            if (c.valid && c.block == block) return Take(c, position, w) || Failed(position);
        }
        Cache& c = caches_[nextCache_];
        nextCache_ ^= 1;
        c.valid = false;
        if (!file_.Seek(uint64_t(block) * kBlockBytes)) return Failed(position);
        c.size = file_.Read(c.bytes, kBlockBytes);
        c.block = block;
        c.valid = true;
        return Take(c, position, w) || Failed(position);
    }
    struct Cache {
        uint8_t bytes[kBlockSize];
        size_t size = 0;
        uint32_t block = 0;
        bool valid = false;
    };
    static bool Take(const Cache& c, uint32_t position, uint16_t& w) {
        size_t at = position % kBlockBytes;
        if (at + 2 > c.size) return false;
        w = uint16_t((c.bytes[at] << 8) | c.bytes[at + 1]);
        return true;
    }
    // A word the file could not give: the scan fails; the first such stands.
    bool Failed(uint32_t position) {
        if (!readError_) errorPosition_ = position;
        readError_ = true;
        return false;
    }

    // The word k words before the current one, without consuming it.
    bool Peek(int k, uint16_t& w) {
        uint64_t back = uint64_t(k) * 2;
        if (pos_ < areaStart_ + back) return false;
        return WordAt(uint32_t(pos_ - back), w);
    }
    // Reads the previous word; false at the start of the text area.
    bool ReadPrevious(uint16_t& w) {
        if (!Peek(1, w)) return false;
        pos_ -= 2;
        return true;
    }
    bool Consume(int n) {
        uint16_t w;
        for (int i = 0; i < n; ++i) {
            if (!ReadPrevious(w)) return false;
        }
        return true;
    }
    int64_t Here() const { return int64_t(pos_); }

    // ---- Counting ----

    void CountCharacter() {
        lineWidth_ += widthUnit_;
        if (lineWidth_ >= widthLimit_) {
            CountLine();
            lineWidth_ = 0;
        }
    }
    void CountLine() {
        ++lines_;
        if (lines_ >= lineLimit_) done_ = true;
    }

    // Reads back to a code; characters on the way are counted.
    bool ReadBackTo(uint16_t code, bool countCharacters) {
        uint16_t w;
        while (!done_) {
            if (!ReadPrevious(w)) return false;
            if (w == code) return true;
            if (countCharacters && IsCharacterWord(w)) CountCharacter();
        }
        return true;
    }

    // ---- Blocks ----

    bool ScanNested(uint16_t opening, int lookBack, bool* readOpening = nullptr) {
        if (readOpening) *readOpening = false;
        if (depth_ >= kMaxNestingDepth) {
            done_ = true;  // nested too deep: stop with what was found
            return true;
        }
        ++depth_;
        bool ok = ScanBlock(opening, lookBack, readOpening);
        --depth_;
        return ok;
    }

    // Scans back until the done flag, the start of the area (a failure
    // inside a block) or the opening code. With a look-back n the block ends
    // when the opening code stands n + 1 words back; the check comes before
    // every word, so an empty mark ends at once. readOpening tells whether
    // the block ended by reading the opening code itself (its own, not that
    // of a block nested in it).
    bool ScanBlock(uint16_t opening, int lookBack, bool* readOpening = nullptr) {
        uint16_t w, p;
        if (readOpening) *readOpening = false;
        while (!done_) {
            if (lookBack > 0 && Peek(lookBack + 1, p) && p == opening) return true;
            if (!ReadPrevious(w)) return opening == 0 && !readError_;
            if (opening != 0 && w == opening) {
                if (readOpening) *readOpening = true;
                return true;
            }
            if (!Step(w)) return false;
        }
        return true;
    }

    bool Step(uint16_t w) {
        uint16_t p1, p2, p3;
        if (IsBcdWord(w) && Peek(1, p1)) {
            if (p1 == kIndent || p1 == kTab) {
                lineWidth_ += widthUnit_;
                Consume(1);
                return true;
            }
            if (IsBcdWord(p1) && Peek(2, p2) && IsBcdWord(p2) && Peek(3, p3)) {
                if (p3 == kReferenceEnd || p3 == kCandidateEnd) {
                    Consume(3);
                    if (!ScanNested(p3 == kReferenceEnd ? kReference : kCandidate, 0)) return false;
                    candidate_ = Here();
                    return true;
                }
                if (p3 == kMonoPictureEnd) {
                    Consume(3);
                    return WithOperands(kMonoPicture, 5);
                }
            }
        }
        if (w >= 0x1E00 && w <= 0x1E99 && Peek(1, p1) && p1 == kTrailerTextEnd) {
            return ReadBackTo(kTrailerText, false);
        }
        if (const BackEntry* entry = FindByClosing(w)) return RunAction(*entry);
        if (IsCharacterWord(w)) {
            CountCharacter();
            return true;
        }
        return SkipUnknown(w);
    }

    bool SkipUnknown(uint16_t w) {
        uint8_t lo = uint8_t(w);
        bool ignored = (w >> 8) != 0x1F || lo == 0 || w == 0x1F08 || w == kNewline || w == 0x1F0D ||
                       (w >= 0x1F16 && w <= 0x1F19);
        if (!ignored) {
            if (w == kIndent || w == kTab || IsOpeningCode(w)) {
                Consume(1);
            } else {
                uint16_t opening = ((w >= 0x1F03 && w <= 0x1F16) || (w >= 0x1FE1 && w <= 0x1FF0))
                                       ? uint16_t(w - 1)
                                       : uint16_t(w - 0x20);
                if (!ReadBackTo(opening, true)) return false;
            }
        }
        candidate_ = Here();
        return true;
    }

    bool WithOperands(uint16_t opening, int operands) {
        bool readOpening = false;
        if (!ScanNested(opening, operands, &readOpening)) return false;
        if (done_) return true;
        // The opening code itself was read when the operands were not where
        // the look-back expected them: nothing more to consume.
        if (!readOpening && !Consume(operands + 1)) return false;
        candidate_ = Here();
        return true;
    }

    bool RunAction(const BackEntry& entry) {
        switch (entry.action) {
            case BackAction::None:
                if (!ReadBackTo(entry.opening, false)) return false;
                candidate_ = Here();
                return true;
            case BackAction::NestedText:
                if (!ScanNested(entry.opening, 0)) return false;
                candidate_ = Here();
                return true;
            case BackAction::Newline:
                candidate_ = Here();
                CountLine();
                return true;
            case BackAction::LeaveNarrow:
                widthUnit_ = 2;
                return true;
            case BackAction::EnterNarrow:
                widthUnit_ = 1;
                return true;
            case BackAction::SmallText: {
                widthUnit_ = 1;
                bool ok = ScanNested(entry.opening, 0);
                widthUnit_ = 2;
                if (!ok) return false;
                candidate_ = Here();
                return true;
            }
            case BackAction::KeepTogether: {
                uint16_t inner;
                bool endsWithNewline = Peek(1, inner) && inner == kNewline;
                if (!ScanNested(entry.opening, 0)) return false;
                if (endsWithNewline) CountLine();
                candidate_ = Here();
                return true;
            }
            case BackAction::SkipRaw:
                if (!ReadBackTo(entry.opening, false)) return false;
                candidate_ = Here();
                return true;
            case BackAction::WithOperand:
                return WithOperands(entry.opening, 1);
            case BackAction::CdAudio:
                return WithOperands(entry.opening, 5);
            case BackAction::Sound:
                return WithOperands(entry.opening, 7);
            case BackAction::ColourPicture:
                return WithOperands(entry.opening, 9);
            case BackAction::Keyword:
                return KeywordAction();
        }
        return true;
    }

    bool KeywordAction() {
        uint16_t w;
        if (!(Peek(2, w) && w == kKeyword)) {
            if (!ScanNested(kKeyword, 1)) return false;
            if (done_) return true;
        }
        uint16_t operand, opening;
        if (!ReadPrevious(operand) || !ReadPrevious(opening) || opening != kKeyword) return false;
        bool heading = ((operand >> 8) & 15) == 1;
        for (int k = 1; k <= kHeadingLookBack; ++k) {
            if (!Peek(k, w)) break;
            if (w != kIndent) continue;
            if (heading) {
                int64_t indentAt = Here() - 2 * k;
                uint16_t before;
                headingStart_ = indentAt;
                if (Peek(k + 1, before) && before == kNestedText) headingStart_ = indentAt - 2;
                if (stopAtHeading_) done_ = true;
            }
            break;
        }
        candidate_ = Here();
        return true;
    }

    BookFile& file_;
    uint32_t areaStart_;
    int lineLimit_;
    int64_t widthLimit_;
    bool stopAtHeading_;
    uint32_t pos_ = 0;  // position of the current word; words before it are unread
    Cache caches_[2];
    int nextCache_ = 0;
    bool readError_ = false;
    uint32_t errorPosition_ = 0;
    int widthUnit_ = 2;
    int64_t lineWidth_ = 0;
    int lines_ = 0;
    bool done_ = false;
    int depth_ = 0;
    int64_t candidate_ = -1;
    int64_t headingStart_ = -1;
};

}  // namespace

int64_t ScanBack(BookFile& file, const SearchHit* hit, int lineLimit, int width, int stopAtHeading,
                 BookFault* fault) {
    if (!hit || !hit->subbook) return -1;
    try {
        if (!file) {
            NoteFault(fault, FaultKind::kCannotOpen, TextFilePath(hit->subbook));
            return -1;
        }
        const IndexEntry* area = FindIndexEntry(hit->subbook, kIndexText);
        if (!area) return -1;
        uint64_t areaStart = area->startPage == 0 ? 0 : BlockOffset(area->startPage);
        if (areaStart >= hit->textPosition) return -1;  // nothing before the first text
        auto scanner = std::make_unique<PageScanner>(file, uint32_t(areaStart), lineLimit, width, stopAtHeading != 0);
        int64_t result = scanner->Run(hit->textPosition);
        if (scanner->ReadError()) {
            textfile::NoteEnd(fault, file, hit->subbook, hit->textPosition, scanner->ErrorPosition());
        }
        if (result < int64_t(areaStart) || result >= int64_t(hit->textPosition)) return -1;
        return result;
    } catch (const std::bad_alloc&) {
        NoteFault(fault, FaultKind::kNoMemory);
        return -1;
    }
}

int64_t FindPreviousText(const SearchHit* hit, void* owner, BookFault* fault) {
    int64_t result = -1;
    if (hit && hit->subbook) {
        try {
            BookFile file = textfile::Open(hit->subbook, fault);
            if (file) result = ScanBack(file, hit, 30000, 30000, 1, fault);
        } catch (const std::bad_alloc&) {
            NoteFault(fault, FaultKind::kNoMemory);
        }
    }
    if (result < 0) ReportString(kStrPreviousPageFailed, owner);
    return result;
}
