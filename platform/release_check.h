// A record given back a second time is a fault of the caller that gave it
// back: it is counted rather than ignored, the unit tests fail on it, and
// sanitizer builds (the fuzzers) stop at once.
#pragma once

// Notes a second release of a record of kind `what` ("decoded text").
void NoteSecondRelease(const char* what);
// The second releases noted since the last call; the count starts again at 0.
int TakeSecondReleases();
