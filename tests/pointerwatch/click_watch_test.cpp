// The mouse watch's rules: which right clicks become lookups and which events
// are held back from the program under the pointer.
#include "pointerwatch/click_watch.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One event and what the watch must answer: "pass", "swallow", "lookup x,y"
// (swallowed) or "replay x,y" (passed, the held press given back).
struct Step {
    // The first four fields are given in every step; the three flags fall back to a press that may
    // start a lookup, no capture running and a real event, so a step names them only to depart
    // from that.
    MouseEvent::Kind kind;
    int x, y;
    // Compared as text with what Describe makes of the verdict, so the coordinates must match to
    // the pixel.
    const char* expected;
    bool target = true;    // the window under a press may be looked up
    bool capture = false;  // an earlier lookup is still being captured
    bool injected = false;
};

// Turns a verdict into the wording used by Step. A lookup that is passed on, or a replay that is
// swallowed, gets a wording no step expects, so a wrong swallow flag fails even when the action is
// right.
std::string Describe(const MouseVerdict& v) {
    std::string s;
    switch (v.action) {
    case MouseVerdict::kNone:
        return v.swallow ? "swallow" : "pass";
    case MouseVerdict::kLookup:
        s = v.swallow ? "lookup " : "lookup(passed) ";
        break;
    case MouseVerdict::kReplayRightDown:
        s = v.swallow ? "replay(swallowed) " : "replay ";
        break;
    }
    return s + std::to_string(v.x) + "," + std::to_string(v.y);
}

// One watch lives through the whole list, so each step depends on the state the earlier ones left.
// Every call starts with a fresh watch.
void Replay(const char* name, const std::vector<Step>& steps) {
    ClickWatch watch(4, 4);  // two pixels either way still count as a click
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        MouseEvent e;
        e.kind = s.kind;
        e.x = s.x;
        e.y = s.y;
        e.injected = s.injected;
        // A mismatch does not stop the loop; the first step reported is the one to look at, as
        // later ones may only follow from it.
        EXPECT_EQ(Describe(watch.OnEvent(e, s.target, s.capture)), s.expected) << name << ", step " << i;
    }
}

using K = MouseEvent;

TEST(ClickWatch, AStillRightClickBecomesALookupAndReachesNoProgram) {
    Replay("still click", {{K::kRightDown, 100, 50, "swallow"}, {K::kRightUp, 100, 50, "lookup 100,50"}});
    // Both offsets of the first move, 102 - 100 and 50 - 48, are exactly 2 and still within the
    // slack. The lookup names the point of release, 101,51, and not that of the press.
    Replay("a tremble within the slack", {{K::kRightDown, 100, 50, "swallow"},
                                       {K::kMove, 102, 48, "pass"},
                                       {K::kMove, 101, 51, "pass"},
                                       {K::kRightUp, 101, 51, "lookup 101,51"}});
    Replay("the wheel meanwhile", {{K::kRightDown, 10, 10, "swallow"},
                                {K::kOther, 10, 10, "pass"},
                                {K::kRightUp, 10, 10, "lookup 10,10"}});
    Replay("two clicks, two lookups", {{K::kRightDown, 1, 1, "swallow"}, {K::kRightUp, 1, 1, "lookup 1,1"},
                                    {K::kMove, 200, 200, "pass"},
                                    {K::kRightDown, 200, 200, "swallow"}, {K::kRightUp, 200, 200, "lookup 200,200"}});
}

TEST(ClickWatch, DragsAndChordsGetThePressBack) {
    // 103 - 100 is 3, one more than the slack, so the press is given back at 100,50 where it was
    // made. From then on nothing is held, and the program gets the moves and the release itself.
    Replay("drag", {{K::kRightDown, 100, 50, "swallow"},
                 {K::kMove, 103, 50, "replay 100,50"},
                 {K::kMove, 140, 50, "pass"},
                 {K::kRightUp, 140, 50, "pass"},
                 {K::kRightDown, 140, 50, "swallow"}});  // the next press is watched again
    Replay("vertical drag", {{K::kRightDown, 100, 50, "swallow"}, {K::kMove, 100, 47, "replay 100,50"},
                          {K::kRightUp, 100, 47, "pass"}});
    // The press is given back once: the second button event finds nothing held and simply passes.
    Replay("left button meanwhile", {{K::kRightDown, 5, 5, "swallow"},
                                  {K::kOtherButton, 5, 5, "replay 5,5"},
                                  {K::kOtherButton, 5, 5, "pass"},
                                  {K::kRightUp, 5, 5, "pass"}});
}

TEST(ClickWatch, ClicksThatAreNotLookupsPassUntouched) {
    // Only the press is marked as no target. The release has the default flag and still passes,
    // because no press was held for it.
    Replay("not a target (own window, title bar, desktop)",
        {{K::kRightDown, 3, 3, "pass", false}, {K::kMove, 3, 3, "pass"}, {K::kRightUp, 3, 3, "pass"}});
    Replay("while a capture runs", {{K::kRightDown, 3, 3, "pass", true, true}, {K::kRightUp, 3, 3, "pass", true, true}});
    Replay("the watch's own double click and injected presses",
        {{K::kOtherButton, 3, 3, "pass", true, false, true},
         {K::kRightDown, 3, 3, "pass", true, false, true},
         {K::kRightUp, 3, 3, "pass", true, false, true},
         {K::kRightDown, 3, 3, "swallow"},
         {K::kOtherButton, 3, 3, "pass", true, false, true},  // injected: the hold goes on
         {K::kRightUp, 3, 3, "lookup 3,3"}});
    Replay("a release without a press", {{K::kRightUp, 3, 3, "pass"}, {K::kRightDown, 3, 3, "swallow"}});
    // The second press replaces the first, which is neither looked up nor replayed at 3,3.
    Replay("a held press whose release was lost", {{K::kRightDown, 3, 3, "swallow"},
                                                {K::kRightDown, 9, 9, "swallow"},
                                                {K::kRightUp, 9, 9, "lookup 9,9"}});
}

TEST(ClickWatch, ResetForgetsAHeldPress) {
    ClickWatch watch(0, 0);  // no drag rectangle: one pixel of slack
    // The position stays at the event's defaults; the "replay 0,0" at the end relies on these
    // being zero.
    MouseEvent down;
    down.kind = MouseEvent::kRightDown;
    EXPECT_TRUE(watch.OnEvent(down, true, false).swallow);
    EXPECT_TRUE(watch.Holding());
    watch.Reset();
    EXPECT_FALSE(watch.Holding());
    MouseEvent up;
    up.kind = MouseEvent::kRightUp;
    EXPECT_EQ(Describe(watch.OnEvent(up, true, false)), "pass");
    MouseEvent move;
    move.kind = MouseEvent::kMove;
    move.x = 1;
    // A new hold starts after the reset, so the moves below are measured from this press.
    EXPECT_TRUE(watch.OnEvent(down, true, false).swallow);
    EXPECT_EQ(Describe(watch.OnEvent(move, true, false)), "pass") << "one pixel is still a click";
    move.x = 2;
    EXPECT_EQ(Describe(watch.OnEvent(move, true, false)), "replay 0,0");
}

}  // namespace
