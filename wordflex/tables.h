// The tables and matcher inside the library, under names that the library's
// exports wrap (so a program can hold both the static tables and the DLL).
#pragma once
#include <cstddef>

#include "wordflex/wordflex.h"

namespace wordflex {

const InflectionBlock* IrregularTable();
const InflectionBlock* RuleTable();
int FindConjugation(ConjRequest* request);

// Shift JIS aware tail tests: an ending only counts when it starts on a
// character boundary of the word, so an ASCII ending never matches the second
// byte of a double-byte character.
// True when byte offset `at` of text[0..length) starts a character.
bool IsCharacterBoundary(const char* text, size_t length, size_t at);
// The word ends with `ending` (bytes), and the ending starts a character.
bool EndsWithAtBoundary(const char* word, size_t length, const char* ending);
// The word's last characters match `pattern` one by one: kWordflexNonVowel
// matches any character but A E I O U a e i o u (a double-byte character too),
// kWordflexVowel one of those vowels, any other byte itself.
bool TailMatchesPattern(const char* word, size_t length, const char* pattern);

}  // namespace wordflex
