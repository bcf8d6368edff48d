// The stored toolbar layout and the customiser picker's geometry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/toolbar_layout.h"

namespace {

// All bits set stands for a separator in the stored bytes. It decodes to kToolbarSeparator.
constexpr uint32_t kSep = 0xFFFFFFFFu;

// Writes each id low byte first: 0x9C4C becomes 4C 9C 00 00. It does not use EncodeToolbarLayout,
// so the encoder is compared with bytes made another way.
std::vector<uint8_t> Stored(const std::vector<uint32_t>& ids) {
    std::vector<uint8_t> bytes;
    for (uint32_t id : ids)
        for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(id >> (8 * k)));
    return bytes;
}

std::vector<int> Decode(const std::vector<uint8_t>& bytes) { return DecodeToolbarLayout(bytes.data(), bytes.size()); }

// The expected numbers are positions in the button table, not command ids: IDM_SEARCH is 0 and
// IDM_COPY is 8. Separators may repeat, buttons may not.
TEST(ToolbarLayout, StoredIdsBecomeButtonsOnceEachAndUnknownIdsAreLeftOut) {
    // IDM_BACK whole, then the low two bytes of IDM_SEARCH (0x9C8C).
    const std::vector<uint8_t> cut = {0x4C, 0x9C, 0x00, 0x00, 0x8C, 0x9C};
    // 600 separators fill 2400 bytes, while 2048 bytes hold 512 entries. The search button after
    // them is therefore cut off.
    std::vector<uint32_t> many(600, kSep);
    many.push_back(IDM_SEARCH);  // beyond the 2048 bytes that are read
    const struct {
        std::string what;
        std::vector<uint8_t> bytes;
        std::vector<int> buttons;
    } cases[] = {
        {"table order with a separator", Stored({IDM_SEARCH, kSep, IDM_COPY}), {0, kToolbarSeparator, 8}},
        {"ids not in the table are skipped", Stored({12345, IDM_MENU, 0, IDM_EXIT, 0xFFFFFFFEu}), {1}},
        {"a repeated id is placed once", Stored({IDM_BACK, IDM_FORWARD, IDM_BACK, IDM_BACK}), {10, 11}},
        {"a cut last entry reads its missing bytes as 0", cut, {10, 0}},
        {"only the first 2048 bytes count", Stored(many), std::vector<int>(512, kToolbarSeparator)},
        {"nothing stored", {}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.bytes), c.buttons) << c.what;
    EXPECT_TRUE(DecodeToolbarLayout(nullptr, 8).empty());
}

// Encoding takes command ids but decoding gives table positions, so the row comes back as 16,
// separator, 0.
TEST(ToolbarLayout, EncodingGivesLittleEndianIdsAndReadsBackTheSameRow) {
    const std::vector<int> row = {IDM_RBUTTON_SEARCH, kToolbarSeparator, IDM_SEARCH};
    const std::vector<uint8_t> bytes = EncodeToolbarLayout(row);
    EXPECT_EQ(bytes, Stored({IDM_RBUTTON_SEARCH, kSep, IDM_SEARCH}));
    EXPECT_EQ(Decode(bytes), (std::vector<int>{16, kToolbarSeparator, 0}));
    EXPECT_EQ(ToolbarButtonIndex(IDM_LIST_BUTTON), 13);
    EXPECT_TRUE(kToolbarButtons[13].check && kToolbarButtons[16].check && !kToolbarButtons[0].check);
    EXPECT_EQ(ToolbarButtonIndex(IDM_EXIT), -1);
}

TEST(ButtonPicker, RowsScrollWithinTheTableAndAClickBelowTheLastRowPicksNothing) {
    PickerGeometry small(15, 154);  // rows of 20 pixels, 7 visible
    EXPECT_EQ(small.rowHeight, 20);
    // 154 / 20 leaves 7 whole rows. With 17 entries the first visible one can be at most 17 - 7 =
    // 10.
    EXPECT_EQ(small.visibleRows, 7);
    EXPECT_EQ(small.ScrollMax(), 10);
    EXPECT_EQ(small.EntryAt(0), 0);
    EXPECT_EQ(small.EntryAt(45), 2);
    EXPECT_EQ(small.EntryAt(-1), -1);
    // ScrollTo returns the number of rows actually moved: 0 to 7 gives 7, then the target 14 is
    // held at 10 and gives 3.
    EXPECT_EQ(small.ScrollTo(PickerScrollTarget(small, PickerScroll::kPageDown, 0)), 7);
    EXPECT_EQ(small.ScrollTo(PickerScrollTarget(small, PickerScroll::kPageDown, 0)), 3);  // clamped at 10
    EXPECT_EQ(small.firstVisible, 10);
    // Pixel 125 is visible row 6, and 10 + 6 = 16 is the last entry. Pixel 145 would be entry 17.
    EXPECT_EQ(small.EntryAt(6 * 20 + 5), 16);
    EXPECT_EQ(small.EntryAt(7 * 20 + 5), -1);  // below the last entry
    EXPECT_EQ(small.ScrollTo(PickerScrollTarget(small, PickerScroll::kLineDown, 0)), 0);
    EXPECT_EQ(small.ScrollTo(PickerScrollTarget(small, PickerScroll::kThumb, -4)), -10);
    EXPECT_EQ(small.ScrollTo(PickerScrollTarget(small, PickerScroll::kLineUp, 0)), 0);
    // A picker taller than all rows cannot scroll, and has no row below the last.
    PickerGeometry tall(27, 2000);
    EXPECT_EQ(tall.ScrollMax(), 0);
    EXPECT_EQ(tall.ScrollTo(5), 0);
    EXPECT_EQ(tall.EntryAt(17 * 32), -1);
    // 17 rows of 32 pixels end at 544, so 543 still hits entry 16.
    EXPECT_EQ(tall.EntryAt(16 * 32 + 31), 16);
}

TEST(ButtonPicker, ADropGoesBeforeTheButtonUnderItOrAtTheEnd) {
    const std::vector<ButtonSpan> spans = {{0, 23}, {23, 46}, {46, 54}, {54, 77}};
    const struct {
        int x;
        int position;
    } cases[] = {{-12, 0}, {0, 0}, {11, 0}, {12, 1}, {40, 2}, {65, 3}, {66, 4}, {500, 4}};
    // The middle of a span decides: for 0 to 23 it is 11, so 11 drops before the button and 12
    // after it. For the last span, 65 goes before and 66 to the end.
    for (const auto& c : cases) EXPECT_EQ(ToolbarDropPosition(spans, c.x), c.position) << c.x;
    EXPECT_EQ(ToolbarDropPosition({}, 30), 0);
    EXPECT_TRUE(DropLandsOnToolbar(10, 5, 300));
    // The toolbar has some slack: with a width of 300, x = 307 still counts and 308 does not, and
    // y = -10 counts and -11 does not.
    EXPECT_TRUE(DropLandsOnToolbar(307, -10, 300));
    EXPECT_FALSE(DropLandsOnToolbar(308, 5, 300));
    EXPECT_FALSE(DropLandsOnToolbar(10, -11, 300));
    EXPECT_FALSE(DropLandsOnToolbar(10, 37, 300));
}

}  // namespace
