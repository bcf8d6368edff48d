// The font of the entry panes and the result lists (and the history
// window's rows, drawn as theirs are): the reader's choice from
// the system font dialog, kept in the settings, or the stock OEM fixed font
// when none was chosen or the stored one cannot be made.
#include <windows.h>
#include <commdlg.h>

#include <cstring>
#include <string>
#include <utility>

#include "app/win/app.h"
#include "platform/win/gdi.h"
#include "settings/setting_names.h"
#include "settings/settings.h"
#include "text/win/display_paint.h"

namespace {

// Character heights in pixels a stored value may ask for.
constexpr int kMinFontHeight = 6;
constexpr int kMaxFontHeight = 144;
constexpr size_t kFaceBytes = 2 * LF_FACESIZE;  // a face name in Shift JIS

ScopedFont g_chosen;  // alive while the painter draws with it

HFONT MakeFont(const std::wstring& face, int height) {
    if (face.empty() || face.size() >= LF_FACESIZE || height < kMinFontHeight || height > kMaxFontHeight) {
        return nullptr;
    }
    LOGFONTW font = {};
    font.lfHeight = -height;
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_TT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    face.copy(font.lfFaceName, LF_FACESIZE - 1);
    return ::CreateFontIndirectW(&font);
}

void UseFont(ScopedFont font, const std::wstring& face) {
    SetDisplayFont(font.get(), face.c_str());
    g_chosen = std::move(font);  // the one it replaces is no longer drawn with
}

// Every frame measures the font again and lays its list and entry out.
void ApplyToFrames() {
    ForEachFrame([](HWND w) {
        FrameState* frame = FrameOf(w);
        if (!frame) return;
        MeasureDisplayFont(frame);
        if (frame->hwndResultList) {
            ::SendMessageW(frame->hwndResultList, LB_SETITEMHEIGHT, 0, MAKELPARAM(frame->model.lineHeight, 0));
            frame->listHeadingWidth = frame->listTitleWidth = 0;
            ::InvalidateRect(frame->hwndResultList, nullptr, TRUE);
        }
        RelayoutDisplay(frame);
    });
}

}  // namespace

void LoadDisplayFont() {
    char stored[kFaceBytes + 1] = {};
    if (!RegReadString(kSettingDisplayFont, stored, sizeof stored)) return;
    const std::wstring face = Wide(std::string(stored, strnlen(stored, sizeof stored)));
    ScopedFont font(MakeFont(face, int(RegReadDword(kSettingDisplayFontHeight))));
    if (font) UseFont(std::move(font), face);
}

void ChooseDisplayFont(FrameState* frame) {
    LOGFONTW font = {};
    ::GetObjectW(DisplayBaseFont(), sizeof font, &font);
    CHOOSEFONTW choose = {};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = frame->hwndFrame;
    choose.lpLogFont = &font;
    choose.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_FORCEFONTEXIST | CF_NOVERTFONTS | CF_LIMITSIZE;
    choose.nSizeMin = 6;   // points
    choose.nSizeMax = 72;
    if (!::ChooseFontW(&choose)) return;
    // A positive height is the cell's; the character height is a little less.
    const int height = font.lfHeight < 0 ? -font.lfHeight : font.lfHeight * 7 / 8;
    const std::wstring face = font.lfFaceName;
    ScopedFont made(MakeFont(face, height));
    if (!made) return;
    RegWriteString(kSettingDisplayFont, Sjis(face).c_str());
    RegWriteDword(kSettingDisplayFontHeight, uint32_t(height));
    UseFont(std::move(made), face);
    ApplyToFrames();
    HistoryWindowFontChanged(frame);
}
