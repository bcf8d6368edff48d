// Drawing a cached gaiji glyph into a device context.
#pragma once
#include <windows.h>

#include <cstdint>

struct GaijiFontSet;

// Draws glyph `code` of the narrow or wide font at (x, y), stretched to
// `height` rows when the device can stretch; ink takes the text colour, the
// rest the background colour. Draws nothing for a glyph that is not cached.
void DrawGaiji(HDC target, int x, int y, const GaijiFontSet* fontSet, const uint8_t code[2], int height,
               int narrow);
