// Gaiji glyphs of decoded texts: the text reader's output walked for the
// external characters it uses, whose glyphs go into the subbook's cache.
#include <new>

#include "book/book.h"
#include "book/gaiji.h"
#include "text/text.h"

int LoadGaijiForText(DecodedText* text) {
    if (!text || !text->source || !text->source->subbook) return 1;
    Subbook* subbook = text->source->subbook;
    GaijiFontSet* set = subbook->gaijiFonts.get();
    if (!set) return 1;
    try {
        for (const DisplayItem& item : text->items) {
            if (!item.IsGaiji()) continue;
            int narrow = (item.attributes.charFormat & kFormatSizeMask) != 0;
            LoadGaijiGlyph(subbook, narrow ? &set->narrow : &set->wide, narrow, item.code);
        }
    } catch (const std::bad_alloc&) {
        // glyphs that could not be cached are simply not drawn
    }
    return 1;
}
