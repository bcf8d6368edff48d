// Decoded entry text as terminal text (UTF-8) or JSON strings.
#pragma once
#include <cstdint>
#include <string>

#include "text/text.h"

class GaijiMap;

struct RenderOptions {
    bool markup = false;               // emphasis, sub/superscript, italic, bold as tags
    const GaijiMap* gaijiMap = nullptr;  // replacements for external characters
    bool references = true;            // "→label<B:O>" and media marks
};

// A text position as "block:offset" (block from 1, offset 0-2047).
std::string FormatPosition(uint32_t textPosition);
std::string FormatBlockOffset(uint32_t block, uint32_t offset);

// The items of a decoded text as UTF-8: newlines kept, indent levels as
// leading spaces, references as "→label<B:O>", external characters as
// "{w:A121}" / "{n:A121}" unless the map replaces them, pictures and sounds
// as "[picture B:O]" / "[sound B:O]". Trailing blank lines are dropped.
std::string RenderText(const DecodedText& text, const RenderOptions& options);
// The same appended to *out (its earlier contents are kept as they are).
void AppendRenderedText(const DecodedText& text, const RenderOptions& options, std::string* out);

// A string as a JSON string literal (with the quotes).
std::string JsonString(const std::string& utf8);
