// The wave-output device of the sound window: the wave mapper, notifying
// the window it was made for (the notifications are not handled).
#pragma once
#include <windows.h>
#include <mmsystem.h>

#include "media/media_devices.h"

class WinWaveOutput : public WaveOutput {
public:
    explicit WinWaveOutput(HWND notify) : notify_(notify) {}
    ~WinWaveOutput() override { Close(); }
    WinWaveOutput(const WinWaveOutput&) = delete;
    WinWaveOutput& operator=(const WinWaveOutput&) = delete;

    bool Supports(const WaveFormat& format) override;
    bool Open(const WaveFormat& format) override;
    bool IsOpen() const override { return device_ != nullptr; }
    bool Write(const uint8_t* samples, size_t count) override;
    void Reset() override;
    void Pause() override;
    void Restart() override;
    bool Position(uint64_t* bytes) override;
    void Close() override;

private:
    void Unprepare();
    HWND notify_;
    HWAVEOUT device_ = nullptr;
    WAVEFORMATEX format_ = {};
    WAVEHDR header_ = {};
    bool prepared_ = false;
};
