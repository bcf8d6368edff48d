// The shell's side of lookup from other programs: what the lookup may know
// of the frames.
#include "app/win/app.h"
#include "lookup/win/lookup_win.h"

namespace {

class ShellLookupHost : public LookupHost {
public:
    HINSTANCE Instance() override { return App().instance; }
    int OsKind() override { return App().osKind; }
    std::vector<Frame> Frames() override {
        std::vector<Frame> frames;
        ForEachFrame([&](HWND w) {
            FrameState* frame = FrameOf(w);
            frames.push_back(Frame{w, frame ? frame->activatedAt : 0});
        });
        return frames;
    }
    HWND SearchEdit(HWND frame) override { return ::SearchEdit(FrameOf(frame)); }
    bool Busy() override { return App().searchBusy || App().disableDepth > 0; }
};

}  // namespace

void InstallLookupHost() {
    static ShellLookupHost host;
    SetLookupHost(&host);
}
