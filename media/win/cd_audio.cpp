/*
 * Plays audio CDs through MCI commands. Open obtains a device id that the other methods pass with
 * their commands; zero means closed, and they then do nothing or return false. Positions travel as
 * track, minute, second and frame, the time format Open sets before it succeeds.
 */
#include "media/win/cd_audio.h"

namespace {

// Track goes in the low byte, frame in the high one: track 2, 1:30, frame 0 gives 0x001E0102.
DWORD Tmsf(const CdTime& t) { return MCI_MAKE_TMSF(t.track, t.minute, t.second, t.frame); }

}  // namespace

bool MciCdAudio::Open(char driveLetter) {
    // Releases a device still open, whose id would otherwise be overwritten.
    Close();
    if (driveLetter < 'A' || driveLetter > 'Z') return false;
    wchar_t element[3] = {wchar_t(driveLetter), L':', 0};
    MCI_OPEN_PARMSW open = {};
    // With MCI_OPEN_TYPE_ID this field carries a numeric type, not a string pointer.
    open.lpstrDeviceType = reinterpret_cast<LPCWSTR>(static_cast<DWORD_PTR>(MCI_DEVTYPE_CD_AUDIO));
    open.lpstrElementName = element;
    if (::mciSendCommandW(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID | MCI_OPEN_ELEMENT | MCI_WAIT,
                          reinterpret_cast<DWORD_PTR>(&open)) != 0) {
        return false;
    }
    device_ = open.wDeviceID;
    MCI_SET_PARMS set = {};
    set.dwTimeFormat = MCI_FORMAT_TMSF;
    if (::mciSendCommandW(device_, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&set)) != 0) {
        // Without TMSF, packed positions would be misread, so the open fails as a whole.
        Close();
        return false;
    }
    return true;
}

bool MciCdAudio::Play(const CdTime* from, const CdTime& to) {
    if (!device_) return false;
    MCI_PLAY_PARMS play = {};
    DWORD flags = MCI_TO;
    play.dwTo = Tmsf(to);
    // A null start omits MCI_FROM, and play runs from the current position.
    if (from) {
        play.dwFrom = Tmsf(*from);
        flags |= MCI_FROM;
    }
    // Without MCI_WAIT, true means play has started, not ended.
    return ::mciSendCommandW(device_, MCI_PLAY, flags, reinterpret_cast<DWORD_PTR>(&play)) == 0;
}

void MciCdAudio::Pause() {
    if (!device_) return;
    MCI_GENERIC_PARMS pause = {};
    ::mciSendCommandW(device_, MCI_PAUSE, 0, reinterpret_cast<DWORD_PTR>(&pause));
}

void MciCdAudio::Stop() {
    if (!device_) return;
    MCI_GENERIC_PARMS stop = {};
    ::mciSendCommandW(device_, MCI_STOP, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&stop));
}

bool MciCdAudio::Position(CdTime* now) {
    if (!device_) return false;
    MCI_STATUS_PARMS status = {};
    status.dwItem = MCI_STATUS_POSITION;
    // On failure `now` is left untouched.
    if (::mciSendCommandW(device_, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&status)) != 0) {
        return false;
    }
    const DWORD p = DWORD(status.dwReturn);
    now->track = MCI_TMSF_TRACK(p);
    now->minute = MCI_TMSF_MINUTE(p);
    now->second = MCI_TMSF_SECOND(p);
    now->frame = MCI_TMSF_FRAME(p);
    return true;
}

void MciCdAudio::Close() {
    if (!device_) return;
    MCI_GENERIC_PARMS close = {};
    ::mciSendCommandW(device_, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&close));
    // Makes a second Close harmless.
    device_ = 0;
}
