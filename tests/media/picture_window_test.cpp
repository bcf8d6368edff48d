/*
 * Checks the arithmetic behind the picture window with plain numbers and no real window: zoom,
 * frame and view sizes, scroll positions, modes, mouse gestures and selection rectangles. Layout
 * cases go through Input, which turns a picture size and a frame size into the full set of screen
 * metrics. The clip and loading cases need stored data, so they fill a MemoryBook, publish it as a
 * subbook and point a PictureSource at an appended record. Such a link needs both the position
 * that Append returned and the subbook that Publish returns.
 */
#include "media/picture_window_logic.h"

#include <gtest/gtest.h>

#include "media/media_bytes.h"
#include "media/picture.h"
#include "media_fixture.h"

using namespace mediawriter;

namespace {

// A 640 x 480 screen, classic metrics: frame borders 8, caption and menu 40,
// toolbar 28, scroll bars 16, a 2-pixel view border.
PictureLayoutInput Input(int pictureWidth, int pictureHeight, int frameWidth, int frameHeight) {
    // The view border is added here, so callers pass the bare picture size and expectations are
    // two pixels larger. The chrome height comes to 8 + 40 + 28 = 76, the number that recurs in
    // the layout expectations below.
    PictureLayoutInput in;
    in.zoomedWidth = pictureWidth + 2;
    in.zoomedHeight = pictureHeight + 2;
    in.frameWidth = frameWidth;
    in.frameHeight = frameHeight;
    in.chromeWidth = 8;
    in.chromeHeight = 8 + 40 + kPictureToolbarHeight;
    in.vScrollWidth = 16;
    in.hScrollHeight = 16;
    in.screenWidth = 640;
    in.screenHeight = 480;
    return in;
}

}  // namespace

TEST(PictureZoom, StepsStayBetweenFiftyAndFourHundred) {
    int z = 100;
    // The steps are 50 apart: 150, 200, 250, 300, 350, 400.
    for (int i = 0; i < 6; ++i) z = NextZoom(z, true);
    EXPECT_EQ(z, 400) << "six steps in from 100 %";
    EXPECT_EQ(NextZoom(400, true), 400);
    EXPECT_EQ(NextZoom(NextZoom(100, false), false), 50);
    EXPECT_EQ(NextZoom(200, true), 250) << "from the 200 % button the steps go on";
    // A full step would give 437 here and 23 for the 73 below; both leave the range, so its ends
    // are returned.
    EXPECT_EQ(NextZoom(387, true), 400) << "a fitted zoom does not step past the range";
    EXPECT_EQ(NextZoom(73, false), 50);
    // 33 * 150 / 100 is 49.5, and the fraction is dropped.
    EXPECT_EQ(ZoomedSize(150, 33), 49);
}

TEST(PictureZoom, FitTakesTheLargestZoomThatShowsTheWholePicture) {
    // The border is taken off the room first, then the smaller of the two ratios wins. For the
    // first case (302 - 2) * 100 / 100 = 300 against (400 - 2) * 100 / 50 = 796. The last gives
    // 159 * 100 / 64 = 248.4, cut to 248 so that the picture still fits.
    struct Case { int w, h, roomW, roomH, zoom; } cases[] = {
        {100, 50, 302, 400, 300},   // the width decides; the 2-pixel border counts
        {100, 50, 1000, 102, 200},  // the height decides
        {10, 10, 5000, 5000, 400},  // never above 400 %
        {1000, 1000, 100, 100, 50}, // never below 50 %
        {64, 48, 161, 400, 248},    // any percentage, not only the steps
    };
    for (const Case& c : cases) EXPECT_EQ(FitZoom(c.w, c.h, 2, c.roomW, c.roomH), c.zoom) << c.w << "x" << c.h;
}

TEST(PictureZoom, ThePointUnderTheCursorStaysUnderIt) {
    // At 100 %, scrolled to 30, the cursor at 50 shows picture pixel 80; at
    // 150 % that pixel lies at 120, so the new position is 120 - 50.
    EXPECT_EQ(ScrollForZoom(30, 50, 100, 150, 1000), 70);
    // Same input as above, so the unclamped 70 meets a range that ends at 60.
    EXPECT_EQ(ScrollForZoom(30, 50, 100, 150, 60), 60) << "clamped to the range";
    // The cursor is over picture pixel 5, which lies at 5 after zooming out; 5 - 10 = -5 is raised
    // to 0.
    EXPECT_EQ(ScrollForZoom(0, 10, 200, 100, 100), 0) << "never negative";
}

TEST(PictureLayout, SmallPicturesGetTheirSizeLargeOnesScrollBars) {
    // Smaller than the screen: the frame snaps to the picture whatever its size was.
    PictureLayout small = PlanPictureLayout(Input(100, 80, 400, 300));
    // In order: view width and height, frame width and height, then the two scroll ranges, which
    // are 0 when the picture fits. The frame is the view plus the chrome, 102 + 8 and 82 + 76.
    EXPECT_EQ(small, (PictureLayout{102, 82, 110, 82 + 76, 0, 0}));
    EXPECT_EQ(PlanPictureLayout(Input(100, 80, 5000, 5000)), small);
    // Larger than the frame: the frame keeps its size, both bars appear.
    PictureLayout large = PlanPictureLayout(Input(800, 600, 300, 250));
    EXPECT_EQ(large.frameWidth, 300);
    EXPECT_EQ(large.frameHeight, 250);
    // The view size is the frame less the chrome only. The room the bars occupy is not subtracted
    // here, which is why the ranges below add 16 for the opposite bar.
    EXPECT_EQ(large.viewWidth, 292);
    EXPECT_EQ(large.viewHeight, 250 - 76);
    // The last position shows the picture's last pixel beside the other bar.
    EXPECT_EQ(large.hScrollMax, 802 - 292 + 16);
    EXPECT_EQ(large.vScrollMax, 602 - 174 + 16);
    // A frame larger than the screen is cut to it.
    PictureLayout wide = PlanPictureLayout(Input(2000, 10, 5000, 100));
    EXPECT_EQ(wide.frameWidth, 640 - 16);
    EXPECT_GT(wide.hScrollMax, 0);
    // Only the width too large: the horizontal bar takes room from the height,
    // which then needs a bar of its own when the picture fills it exactly.
    PictureLayout tight = PlanPictureLayout(Input(700, 100, 300, 102 + 76));
    // The zoomed picture is 702 x 102 and the view 292 x 102. The height alone would fit, but the
    // horizontal bar covers 16 rows, so the vertical range becomes 102 - 102 + 16 = 16.
    EXPECT_GT(tight.hScrollMax, 0);
    EXPECT_EQ(tight.viewHeight, 102);
    EXPECT_EQ(tight.vScrollMax, 16);
}

TEST(PictureScroll, ScrollBarRequests) {
    // The arguments after the request are the view size, the thumb position and the current
    // position. The result is a relative move, and a forward move is two larger than the matching
    // back move: 9 and 11 for a line, 79 and 81 for a page.
    EXPECT_EQ(ScrollChange(ScrollRequest::kLineBack, 160, 0, 50), -9);
    EXPECT_EQ(ScrollChange(ScrollRequest::kLineForward, 160, 0, 50), 11);
    EXPECT_EQ(ScrollChange(ScrollRequest::kPageBack, 161, 0, 50), -79);
    EXPECT_EQ(ScrollChange(ScrollRequest::kPageForward, 161, 0, 50), 81);
    // The thumb position is absolute, so the move is 20 - 50.
    EXPECT_EQ(ScrollChange(ScrollRequest::kThumb, 161, 20, 50), -30);
    EXPECT_EQ(ScrollChange(ScrollRequest::kOther, 161, 20, 50), 0);
    // ScrollChange does not limit its result: the page back above would lead from 50 to -29.
    // ClampScroll brings the sum into 0 to the maximum.
    EXPECT_EQ(ClampScroll(-3, 10), 0);
    EXPECT_EQ(ClampScroll(13, 10), 10);
}

TEST(PictureModes, ZoomAndSelectionModesExcludeEachOther) {
    // Repeating the command of the active mode returns to normal. The selection is cleared exactly
    // in the two rows that leave select mode, and the pressed button follows the new mode, not the
    // command.
    struct Case { int mode; uint32_t command; int next; bool clears, zoomPressed, selectPressed; } cases[] = {
        {kPictureModeNormal, IDM_PICT_ZOOM_MODE, kPictureModeZoom, false, true, false},
        {kPictureModeZoom, IDM_PICT_ZOOM_MODE, kPictureModeNormal, false, false, false},
        {kPictureModeSelect, IDM_PICT_ZOOM_MODE, kPictureModeZoom, true, true, false},
        {kPictureModeNormal, IDM_PICT_SELECT_MODE, kPictureModeSelect, false, false, true},
        {kPictureModeZoom, IDM_PICT_SELECT_MODE, kPictureModeSelect, false, false, true},
        {kPictureModeSelect, IDM_PICT_SELECT_MODE, kPictureModeNormal, true, false, false},
    };
    for (const Case& c : cases) {
        ModeChange m = ChangePictureMode(c.mode, c.command);
        EXPECT_EQ(m.mode, c.next) << c.mode << " " << c.command;
        EXPECT_EQ(m.clearSelection, c.clears) << c.mode << " " << c.command;
        EXPECT_EQ(m.zoomButtonPressed, c.zoomPressed) << c.mode << " " << c.command;
        EXPECT_EQ(m.selectButtonPressed, c.selectPressed) << c.mode << " " << c.command;
    }
}

TEST(PictureModes, MouseGesturesOfEachMode) {
    using A = PictureMouseAction;
    // Shift swaps the zoom direction in both modes that zoom. Ctrl trades places: it turns panning
    // into zooming in normal mode and zooming into panning in zoom mode.
    struct Case { int mode; bool left, ctrl, shift; A action; } cases[] = {
        {kPictureModeNormal, true, false, false, A::kPan},
        {kPictureModeNormal, true, true, false, A::kZoomIn},
        {kPictureModeNormal, true, true, true, A::kZoomOut},
        {kPictureModeNormal, false, false, false, A::kNone},
        {kPictureModeZoom, true, false, false, A::kZoomIn},
        {kPictureModeZoom, true, false, true, A::kZoomOut},
        {kPictureModeZoom, true, true, false, A::kPan},
        {kPictureModeZoom, false, false, false, A::kZoomOut},
        {kPictureModeZoom, false, false, true, A::kZoomIn},
        {kPictureModeSelect, true, true, true, A::kSelect},
        {kPictureModeSelect, false, false, false, A::kNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MouseActionFor(c.mode, c.left, c.ctrl, c.shift), c.action)
            << c.mode << c.left << c.ctrl << c.shift;
}

// The mouse position becomes a picture pixel by adding the scroll position and dividing by the
// zoom: (90 + 10) / 2 = 50 and (100 + 20) / 2 = 60. The latter is past a picture 48 rows high and
// is cut to 47.
TEST(PictureSelection, DragIsNormalisedAndClamped) {
    // 200 %, scrolled to (10, 20), anchor at picture pixel (30, 40).
    EXPECT_EQ(DragSelectionRect(30, 40, 90, 100, 10, 20, 200, 300, 200, 64, 48), (PictureRect{30, 40, 50, 47}));
    // Up and left of the anchor.
    EXPECT_EQ(DragSelectionRect(30, 40, 10, 0, 10, 20, 200, 300, 200, 64, 48), (PictureRect{10, 10, 30, 40}));
    // Beyond the view: clamped to the last client pixel, then to the picture.
    EXPECT_EQ(DragSelectionRect(2, 3, 5000, -70, 0, 0, 100, 50, 40, 64, 48), (PictureRect{2, 0, 49, 3}));
    EXPECT_EQ(DragSelectionRect(2, 3, 5000, 5000, 0, 0, 100, 500, 400, 64, 48), (PictureRect{2, 3, 63, 47}));
    // Back to client pixels: 10 * 2 - 5 = 15 and 20 * 2 - 6 = 34. The right and bottom edges are
    // one less, 30 * 2 - 5 - 1 = 54 and 40 * 2 - 6 - 1 = 73, as the outline is drawn on the last
    // covered pixel.
    EXPECT_EQ(OutlineOf(PictureRect{10, 20, 30, 40}, 200, 5, 6), (SelectionOutline{15, 34, 54, 73}));
    EXPECT_TRUE((PictureRect{3, 3, 3, 9}).Empty());
}

TEST(PictureClip, MonochromeDibHasTheRectangleWithInkedDotsZero) {
    MemoryBook book;
    book.text().PutAt(2048, PictureTable(1, {{1, 0, 0}}));
    BlockPosition at = book.text().Append(MonochromeRows({"#.........", ".#........", "..#......#"}));
    // Blocks count from 1 and hold 2048 bytes, so block 2 is the table stored at byte 2048.
    book.AddIndex(kIndexMonoPictures, 2);
    PictureSource link;
    link.mediaKind = kMediaMonochrome;
    link.pictureNumber = 1;
    link.width = 10;
    link.height = 3;
    link.block = at.block;
    link.offset = at.offset;
    link.subbook = book.Publish();
    auto picture = LoadPicture(link);
    ASSERT_TRUE(picture);
    std::vector<uint8_t> dib = MonochromeClipDib(*picture, MediaRect{1, 1, 9, 2});
    // A 40-byte header, two 4-byte palette entries, and two rows: 9 dots take 2 bytes, padded to
    // the 4-byte boundary a DIB row needs.
    ASSERT_EQ(dib.size(), 40u + 8u + 2 * 4u);
    EXPECT_EQ(LoadLe32(dib.data() + 4), 9u);
    EXPECT_EQ(LoadLe32(dib.data() + 8), 2u);
    EXPECT_EQ(LoadLe16(dib.data() + 14), 1u);
    EXPECT_EQ(LoadLe32(dib.data() + 40), 0u) << "colour 0 black";
    EXPECT_EQ(LoadLe32(dib.data() + 44), 0x00FFFFFFu) << "colour 1 white";
    // Bottom-up: the last row first. Row 2 of the picture from x 1: ".#......#"
    EXPECT_EQ(dib[48], 0xBF);
    // The ninth dot is inked and so 0, and the padding bits are 0 as well.
    EXPECT_EQ(dib[49], 0x00);
    // Row 1 from x 1: "#........"
    EXPECT_EQ(dib[52], 0x7F);
    // The ninth dot is blank, which sets the top bit of the second byte.
    EXPECT_EQ(dib[53], 0x80);
    EXPECT_TRUE(MonochromeClipDib(*picture, MediaRect{10, 0, 5, 5}).empty()) << "outside the picture";
    EXPECT_EQ(LoadLe32(MonochromeClipDib(*picture, MediaRect{0, 0, 99, 99}).data() + 4), 10u) << "cut to it";
}

TEST(PictureData, JpegIsRecognisedAndNotLoaded) {
    MemoryBook book;
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0};
    BlockPosition at = book.text().Append(ColourPictureRecord(jpeg), true);
    BlockPosition bmp = book.text().Append(ColourPictureRecord(BmpFile(BmpShape{})), true);
    const Subbook* s = book.Publish();
    PictureSource link;
    link.mediaKind = kMediaColour;
    link.block = at.block;
    link.offset = at.offset;
    link.subbook = s;
    EXPECT_TRUE(PictureIsJpeg(link));
    EXPECT_FALSE(LoadPicture(link));
    link.block = bmp.block;
    link.offset = bmp.offset;
    EXPECT_FALSE(PictureIsJpeg(link));
    EXPECT_TRUE(LoadPicture(link));
    link.mediaKind = kMediaMonochrome;
    EXPECT_FALSE(PictureIsJpeg(link)) << "only colour links carry JPEGs";
}

TEST(PictureData, RowSizesBeyondTheFileAreRefusedBeforeAllocating) {
    MemoryBook book;
    book.text().PutAt(2048, PictureTable(1, {{1, 0, 0}}));
    BlockPosition at = book.text().Append(MonochromeRows({"#"}));
    book.AddIndex(kIndexMonoPictures, 2);
    PictureSource link;
    link.mediaKind = kMediaMonochrome;
    link.pictureNumber = 1;
    // The link claims 4000 bytes a row at one bit a dot, about 131 MB for 32767 rows, while the
    // book holds a single short row.
    link.width = 32000;
    link.height = 32767;
    link.block = at.block;
    link.offset = at.offset;
    link.subbook = book.Publish();
    EXPECT_FALSE(LoadPicture(link));
}
