/*
 * Plays sample buffers through the Windows wave mapper. Open picks the format and names the window
 * to be notified; each Write then queues one buffer, whose header stays in the list until the
 * device has finished with it. Finished headers leave by two routes, Done on the window's
 * notification and a sweep at the next Write, while Reset and Close empty the whole list.
 */
#include "media/win/wave_output.h"

namespace {

// A zeroed WAVEFORMATEX with no extra bytes: the book's 16-byte format says
// nothing of cbSize.
WAVEFORMATEX ToWaveFormat(const WaveFormat& f) {
    WAVEFORMATEX w = {};
    w.wFormatTag = f.formatTag;
    w.nChannels = f.channels;
    w.nSamplesPerSec = f.samplesPerSecond;
    w.nAvgBytesPerSec = f.averageBytesPerSecond;
    w.nBlockAlign = f.blockAlign;
    w.wBitsPerSample = f.bitsPerSample;
    w.cbSize = 0;
    return w;
}

}  // namespace

bool WinWaveOutput::Supports(const WaveFormat& format) {
    WAVEFORMATEX w = ToWaveFormat(format);
    return ::waveOutOpen(nullptr, WAVE_MAPPER, &w, 0, 0, WAVE_FORMAT_QUERY) == MMSYSERR_NOERROR;
}

bool WinWaveOutput::Open(const WaveFormat& format) {
    // Any earlier device goes first, so a failed open leaves none open.
    Close();
    format_ = ToWaveFormat(format);
    HWAVEOUT device = nullptr;
    if (::waveOutOpen(&device, WAVE_MAPPER, &format_, reinterpret_cast<DWORD_PTR>(notify_), 0,
                      CALLBACK_WINDOW) != MMSYSERR_NOERROR) {
        return false;
    }
    device_ = device;
    return true;
}

// The samples are not copied: the caller's memory must stay valid until the buffer is done or
// Reset returns.
bool WinWaveOutput::Write(const uint8_t* samples, size_t count) {
    if (!device_) return false;
    ForgetFinished();
    WAVEHDR* header = nullptr;
    try {
        header = &headers_.emplace_back();
    } catch (...) {
        return false;
    }
    header->lpData = reinterpret_cast<LPSTR>(const_cast<uint8_t*>(samples));
    header->dwBufferLength = DWORD(count);
    if (::waveOutPrepareHeader(device_, header, sizeof *header) != MMSYSERR_NOERROR) {
        // Never prepared, so it is dropped without Forget's unprepare call.
        headers_.pop_back();
        return false;
    }
    if (::waveOutWrite(device_, header, sizeof *header) != MMSYSERR_NOERROR) {
        Forget(std::prev(headers_.end()));
        return false;
    }
    return true;
}

void WinWaveOutput::Forget(std::list<WAVEHDR>::iterator at) {
    ::waveOutUnprepareHeader(device_, &*at, sizeof(WAVEHDR));
    headers_.erase(at);
}

void WinWaveOutput::ForgetFinished() {
    for (auto at = headers_.begin(); at != headers_.end();) {
        // Taken first, because Forget erases the node `at` points to.
        auto next = std::next(at);
        if (at->dwFlags & WHDR_DONE) Forget(at);
        at = next;
    }
}

void WinWaveOutput::Done(const WAVEHDR* header) {
    for (auto at = headers_.begin(); at != headers_.end(); ++at) {
        // Compared by address only; a stale pointer is never read.
        if (&*at == header) {
            Forget(at);
            return;
        }
    }
}

void WinWaveOutput::Reset() {
    if (!device_) return;
    ::waveOutReset(device_);  // hands every queued header back as done
    while (!headers_.empty()) Forget(headers_.begin());
}

void WinWaveOutput::Pause() {
    if (device_) ::waveOutPause(device_);
}

void WinWaveOutput::Restart() {
    if (device_) ::waveOutRestart(device_);
}

// Converts to bytes with the open format: at a block align of 4, 1000 samples give 4000. The
// 64-bit casts keep the products from overflowing.
bool WinWaveOutput::Position(uint64_t* bytes) {
    *bytes = 0;
    if (!device_) return false;
    MMTIME time = {};
    time.wType = TIME_BYTES;
    if (::waveOutGetPosition(device_, &time, sizeof time) != MMSYSERR_NOERROR) return false;
    // A device that cannot count bytes answers in another unit.
    switch (time.wType) {
    case TIME_BYTES: *bytes = time.u.cb; return true;
    case TIME_SAMPLES: *bytes = uint64_t(time.u.sample) * format_.nBlockAlign; return true;
    case TIME_MS: *bytes = uint64_t(time.u.ms) * format_.nAvgBytesPerSec / 1000; return true;
    }
    return false;
}

void WinWaveOutput::Close() {
    if (!device_) return;
    // Must come before the close, which fails while buffers are still queued.
    Reset();
    ::waveOutClose(device_);
    device_ = nullptr;
}
