// What the history window lists, computed without a window: the rows in
// their order, their texts and the widths of the heading and title columns.
#pragma once
#include <vector>

#include "history/history.h"

// The row text a node is listed with: the hit's heading, or a stand-in.
const char* HistoryRowText(const HistoryNode& node);

// The nodes as the window lists them when it opens: the tree walk reversed,
// so the newest top-level entry comes first and a branch stands above the
// node it was reached from.
std::vector<HistoryNode*> HistoryListOrder(HistoryNode* root);

// The widest heading and the widest book title over the tree, measured by
// the result list's rule.
struct HistoryWidths {
    int heading = 0;
    int title = 0;
};
HistoryWidths MeasureHistory(HistoryNode* root, int charWidth);

// The columns of the list: the title stands 20 pixels after the heading
// column, and the list scrolls sideways as far as the widest title reaches.
struct HistoryColumns {
    int headingWidth = 0;
    int titleWidth = 0;
    int TitleX() const { return headingWidth + kTitleGap; }
    int Extent() const { return TitleX() + titleWidth; }
    static constexpr int kTitleGap = 20;
};
// On opening: the widths measured now, or any wider ones measured before.
HistoryColumns ColumnsOnOpen(const HistoryColumns& before, const HistoryWidths& measured);
// After a node was added: measured afresh, the heading column 20 wider.
HistoryColumns ColumnsAfterAdd(const HistoryWidths& measured);
