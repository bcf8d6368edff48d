/*
 * Follows one right press at a time through three states, and each verdict depends on the state
 * the earlier events left. Injected input is dropped before the state is looked at, so a replayed
 * press cannot be held again.
 */
#include "pointerwatch/click_watch.h"

#include <cstdlib>

// Half the drag size, but at least 1: a width of 4 gives 2, so a move of 2 pixels is still a click
// and one of 3 is not.
ClickWatch::ClickWatch(int dragWidth, int dragHeight)
    : slackX_(dragWidth > 1 ? dragWidth / 2 : 1), slackY_(dragHeight > 1 ? dragHeight / 2 : 1) {}

bool ClickWatch::Moved(int x, int y) const {
    return std::abs(x - downX_) > slackX_ || std::abs(y - downY_) > slackY_;
}

MouseVerdict ClickWatch::OnEvent(const MouseEvent& event, bool lookupTarget, bool captureRunning) {
    MouseVerdict verdict;
    if (event.injected) return verdict;
    switch (state_) {
    case kIdle:
        if (event.kind == MouseEvent::kRightDown) {
            downX_ = event.x;
            downY_ = event.y;
            if (lookupTarget && !captureRunning) {
                state_ = kHolding;
                verdict.swallow = true;
            } else {
                state_ = kPassing;
            }
        }
        return verdict;
    case kHolding:
        switch (event.kind) {
        case MouseEvent::kRightUp:
            state_ = kIdle;
            // The program never saw the press, so it must not see the release either.
            verdict.swallow = true;
            verdict.action = MouseVerdict::kLookup;
            verdict.x = event.x;
            verdict.y = event.y;
            return verdict;
        case MouseEvent::kMove:
            if (!Moved(event.x, event.y)) return verdict;
            [[fallthrough]];
        case MouseEvent::kOtherButton:
            // The triggering event is not swallowed, and kPassing lets the later release through
            // to match the replayed press.
            state_ = kPassing;
            verdict.action = MouseVerdict::kReplayRightDown;
            verdict.x = downX_;
            verdict.y = downY_;
            return verdict;
        case MouseEvent::kRightDown:  // the release of the held press was lost: start over
            state_ = kIdle;
            // Recurses only once, since kIdle handles the press directly.
            return OnEvent(event, lookupTarget, captureRunning);
        case MouseEvent::kOther:
            return verdict;
        }
        return verdict;
    case kPassing:
        if (event.kind == MouseEvent::kRightUp) state_ = kIdle;
        return verdict;
    }
    return verdict;
}
