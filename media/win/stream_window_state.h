// The record shared by the stream window's frame and its view: the player
// of the stream and the devices it draws, plays and keeps time with.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "media/stream_player.h"
#include "media/win/cd_audio.h"
#include "media/win/stream_canvas.h"
#include "media/win/stream_window.h"
#include "media/win/wave_output.h"

constexpr UINT_PTR kStreamTimer = 2;       // on the view, every kStreamTimerMs
constexpr UINT kStreamCloseMessage = WM_USER + 1;  // the frame closes itself

struct StreamWindowState;

// The player's windows and clock.
class WinStreamHost : public StreamHost {
public:
    explicit WinStreamHost(StreamWindowState* state) : state_(state) {}
    uint32_t TickCount() override { return ::GetTickCount(); }
    void StartTimer(int periodMs) override;
    void StopTimer() override;
    void SetTitle(const std::string& sjisTitle) override;
    bool SendBookJump(std::unique_ptr<SearchHit> hit) override;
    void CloseStreamWindow() override;

private:
    StreamWindowState* state_;
};

// In the user data of the frame and the view; freed with the frame.
struct StreamWindowState {
    HWND frame = nullptr;
    HWND view = nullptr;
    HWND boundFrame = nullptr;
    WinStreamHost host{this};
    std::unique_ptr<GdiStreamCanvas> canvas;
    std::unique_ptr<WinWaveOutput> wave;
    MciCdAudio cd;
    std::unique_ptr<StreamPlayer> player;
    bool Playing() const { return player && player->IsOpen(); }
};

// ---- The frame (stream_window.cpp) ----
// Sizes the view to the stream's picture and the frame around it.
void FitStreamWindow(StreamWindowState* state);

// ---- The view (stream_view.cpp) ----
ATOM RegisterStreamViewClass(HINSTANCE instance);
HWND CreateStreamView(StreamWindowState* state, HINSTANCE instance);
