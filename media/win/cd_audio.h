// The CD-audio device of the media control interface, driven with command
// messages and parameter records only: the element is "X:" for a drive
// letter the core checked, never a string built from a path.
#pragma once
#include <windows.h>
#include <mmsystem.h>

#include "media/media_devices.h"

class MciCdAudio : public CdAudio {
public:
    MciCdAudio() = default;
    ~MciCdAudio() override { Close(); }
    MciCdAudio(const MciCdAudio&) = delete;
    MciCdAudio& operator=(const MciCdAudio&) = delete;

    bool Open(char driveLetter) override;
    bool Play(const CdTime* from, const CdTime& to) override;
    void Pause() override;
    void Stop() override;
    bool Position(CdTime* now) override;
    void Close() override;

private:
    MCIDEVICEID device_ = 0;
};
