// The recent search words shared by every frame: newest first, at most 20,
// stored as "word/word/..." in the setting "keys".
#pragma once
#include <cstddef>
#include <string>
#include <vector>

constexpr size_t kKeywordHistoryMax = 20;
constexpr size_t kKeywordMaxBytes = 255;      // longer stored words are dropped on load
constexpr size_t kKeywordStoreReadBytes = 2048;
constexpr size_t kKeywordStoreLimit = 1024;   // the joined words stay below this
constexpr size_t kKeywordLoadMaxWords = 64;

class KeywordHistory {
public:
    // Puts the word at the head, drops an older equal entry and the oldest
    // beyond 20.
    void Add(const std::string& word);
    // Replaces nothing: adds the stored words (a "/"-separated value) oldest
    // first, so that their order survives.
    void Load(const std::string& stored);
    // The value to store; empty when there is nothing to store.
    std::string Joined() const;
    const std::vector<std::string>& Words() const { return words_; }
    void Clear() { words_.clear(); }

private:
    std::vector<std::string> words_;  // newest first
};

KeywordHistory& CurrentKeywordHistory();

// Splits at '/' without looking inside Shift JIS two-byte characters; runs of
// separators give no empty words.
std::vector<std::string> SplitKeywords(const std::string& stored, size_t maxWords);
