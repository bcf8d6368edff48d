// State of the toolbar customiser (dialog 108) and its button picker: one
// dialog for the whole process, owned by the frame that opened it.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "app/toolbar_layout.h"
#include "app/win/app.h"

// An image list, destroyed once.
class ScopedImageList {
public:
    ScopedImageList() = default;
    ScopedImageList(const ScopedImageList&) = delete;
    ScopedImageList& operator=(const ScopedImageList&) = delete;
    ~ScopedImageList() { Reset(); }
    HIMAGELIST get() const { return list_; }
    void Reset(HIMAGELIST list = nullptr) {
        if (list_) ::ImageList_Destroy(list_);
        list_ = list;
    }

private:
    HIMAGELIST list_ = nullptr;
};

struct CustomizerState {
    HWND dialog = nullptr;
    HWND picker = nullptr;
    FrameState* frame = nullptr;  // the owner, whose toolbar the picker fills
    HCURSOR dragCursor = nullptr;
    ScopedImageList images;       // the strip of the toolbar's current size
    int imageWidth = 16;
    int imageHeight = 15;
    PickerGeometry geometry;
    bool pressed = false;
    bool dragging = false;
    int pressedEntry = -1;
};
CustomizerState& Customizer();

constexpr wchar_t kButtonPickerClass[] = L"ZUBRI_BLIST_WCLS";
int RegisterButtonPickerClass(HINSTANCE instance);
// Loads the image strip of the frame's toolbar size into the state.
void LoadCustomizerImages(CustomizerState& state);
// Sets up the picker window's rows and scroll bar for its size.
void ResetButtonPicker(HWND picker);
