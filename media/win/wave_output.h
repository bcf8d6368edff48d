// The wave-output device of the sound and stream windows: the wave mapper,
// notifying the window it was made for. Buffers written one after another
// play in turn; each one's header lives until the device hands it back.
#pragma once
#include <windows.h>
#include <mmsystem.h>

#include <list>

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
    // The device's notification that a buffer is done (MM_WOM_DONE's
    // header): it is unprepared and forgotten. A header this device does not
    // hold (a stale notification after a reset) is ignored.
    void Done(const WAVEHDR* header);
    size_t QueuedBuffers() const { return headers_.size(); }

private:
    void Forget(std::list<WAVEHDR>::iterator at);
    void ForgetFinished();
    HWND notify_;
    HWAVEOUT device_ = nullptr;
    WAVEFORMATEX format_ = {};
    std::list<WAVEHDR> headers_;  // prepared and written; a list keeps their addresses
};
