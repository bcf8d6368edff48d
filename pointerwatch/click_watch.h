// What the mouse watch makes of the mouse events it sees: which right-button
// clicks become lookups, and which events are kept from the program under the
// pointer so that the click opens no context menu there. No window system
// here, so the rules are tested on their own.
#pragma once

struct MouseEvent {
    enum Kind {
        kRightDown,
        kRightUp,
        kMove,
        kOtherButton,  // a press or release of another button
        kOther,        // the wheel and anything else
    };
    Kind kind = kOther;
    int x = 0;
    int y = 0;
    bool injected = false;  // synthesised input, the watch's own among it
};

// What to do with one event.
struct MouseVerdict {
    enum Action {
        kNone,
        kLookup,           // make the word at (x, y) the selection and ask for a lookup
        kReplayRightDown,  // the held press turned out not to be a click: give it back
    };
    bool swallow = false;  // keep the event from the program under the pointer
    Action action = kNone;
    int x = 0;
    int y = 0;
};

// A right-button press over a window that may be looked up is held back; its
// release without a move then becomes a lookup, also held back. A move beyond
// the drag distance or another button pressed meanwhile gives the press back
// and lets the rest through. Everything else passes untouched.
class ClickWatch {
public:
    // Movement up to half the drag rectangle (SM_CXDRAG by SM_CYDRAG) still
    // counts as a click.
    ClickWatch(int dragWidth, int dragHeight);

    // lookupTarget is asked for only on a right-button press that is not
    // injected: whether the window under the pointer may be looked up.
    // captureRunning: an earlier lookup is still being captured; its clicks
    // are left alone.
    MouseVerdict OnEvent(const MouseEvent& event, bool lookupTarget, bool captureRunning);

    // Forgets a held press (the watch stops).
    void Reset() { state_ = kIdle; }
    bool Holding() const { return state_ == kHolding; }

private:
    enum State {
        kIdle,
        kHolding,  // a right press held back, waiting for its release
        kPassing,  // a right press given to the program: its release goes too
    };
    bool Moved(int x, int y) const;

    State state_ = kIdle;
    int downX_ = 0;
    int downY_ = 0;
    int slackX_;
    int slackY_;
};
