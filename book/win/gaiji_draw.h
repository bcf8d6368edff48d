// Drawing a cached gaiji glyph into a device context.
#pragma once
#include <windows.h>

#include <cstdint>

struct GaijiFontSet;

// Draws glyph `code` of the narrow or wide font into the cell at (x, y) of
// `cellWidth` and `height` (the line height), stretched to the line height
// when the device can stretch and cut at the cell's edges (PlaceGaijiGlyph);
// ink takes the text colour, the rest the background colour. Draws nothing
// for a glyph that is not cached.
void DrawGaiji(HDC target, int x, int y, const GaijiFontSet* fontSet, const uint8_t code[2], int height,
               int narrow, int cellWidth);
