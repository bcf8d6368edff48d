// Best match first: among a search's hits, the one whose heading is the typed
// word itself is shown first and selected; the list keeps its order.
#pragma once
#include <cstddef>
#include <string>

#include "search/search.h"

// A heading or a word as they are compared: without bracketed parts
// (【…】, （…）, (…), ［…］, […], 〔…〕) and the blanks around what is left,
// full-width Latin letters, digits and signs as ASCII, letters in lower case.
// Shift JIS in and out.
std::string MatchForm(const std::string& sjis);

// The first hit whose heading (decoded from the book where it is not at hand)
// has the match form of `word`; 0 when none has, or the word is blank.
size_t BestMatchIndex(HitList& hits, const std::string& word);
