// Candidate lists of multi-search conditions: the lines of a text, read with
// the text reader.
#include "text/candidate_list.h"

#include <new>

#include "platform/report.h"
#include "text/text.h"

// Walks the decoded items once, collecting bytes until a newline closes the line. Blank lines that
// end in a newline are kept as empty candidates, so the indexes of the result match the lines of
// the text.
std::vector<CandidateLine> ReadCandidateList(Subbook* subbook, uint32_t position, BookFault* fault) {
    std::vector<CandidateLine> lines;
    if (!subbook) return lines;
    SearchHit hit;
    hit.subbook = subbook;
    hit.textPosition = position;
    hit.count = 1;
    hit.flags = kHitLast;
    DecodedTextPtr text(ReadEntryText(&hit));
    if (!text) return lines;
    try {
        CandidateLine line;
        // The last item met on the current line, or null at its start. It points into text->items,
        // which does not change during the walk.
        const DisplayItem* previous = nullptr;
        auto finish = [&]() {
            // Only the line's last item decides the target: a reference that ends earlier on the
            // line is ignored.
            if (previous && previous->link && previous->link->linkKind == kLinkReference &&
                previous->link->reference.hit.textPosition != 0)
                line.target = previous->link->reference.hit.textPosition;
            lines.push_back(std::move(line));
            line = CandidateLine();
            previous = nullptr;
        };
        for (const DisplayItem& item : text->items) {
            if (item.IsNewline()) {
                finish();
                continue;
            }
            if (item.IsGaiji()) {
                line.text.push_back(char(0xFF));
                line.text.push_back(char(item.code[0]));
                line.text.push_back(char(0xFF));
                line.text.push_back(char(item.code[1]));
            } else if (item.code[0] != kItemEndOfText || item.code[1] != 0) {
                line.text.push_back(char(item.code[0]));
                if (item.code[1] != 0) line.text.push_back(char(item.code[1]));
            }
            previous = &item;
        }
        // A last line without a newline counts only if it has text.
        if (!line.text.empty()) finish();
    } catch (const std::bad_alloc&) {
        ReportString(kStrNoMemory);
        NoteFault(fault, FaultKind::kNoMemory);
        // A partly read list is not handed out.
        lines.clear();
    }
    return lines;
}

std::string CandidateDisplayText(const CandidateLine& line) {
    static constexpr char kGaijiMark[] = "\x81\xA0";  // □
    const std::string& text = line.text;
    std::string shown;
    for (size_t i = 0; i < text.size();) {
        // 0xFF is neither a lead nor a trail byte of Shift JIS: it only starts a gaiji group.
        if (uint8_t(text[i]) == 0xFF && i + 3 < text.size() && uint8_t(text[i + 2]) == 0xFF) {
            shown += kGaijiMark;
            i += 4;
        } else {
            shown += text[i++];
        }
    }
    return shown;
}
