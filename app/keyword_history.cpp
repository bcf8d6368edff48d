/*
 * Keeps a newest-first list of distinct search words and converts it to and from one '/'-separated
 * string. Load passes the split words through Add, so stored words obey the same rules on
 * duplicates and count as typed ones. CurrentKeywordHistory gives its callers one shared object.
 */
#include "app/keyword_history.h"

#include <algorithm>

#include "platform/sjis.h"

void KeywordHistory::Add(const std::string& word) {
    words_.insert(words_.begin(), word);
    // The search starts behind the new head, which would otherwise match itself. One erase is
    // enough because the list held no duplicates before.
    auto older = std::find(words_.begin() + 1, words_.end(), word);
    if (older != words_.end()) words_.erase(older);
    if (words_.size() > kKeywordHistoryMax) words_.pop_back();
}

std::vector<std::string> SplitKeywords(const std::string& stored, size_t maxWords) {
    std::vector<std::string> words;
    std::string current;
    for (size_t i = 0; i < stored.size() && stored[i] != '\0'; ++i) {
        unsigned char c = static_cast<unsigned char>(stored[i]);
        // Both bytes of a pair are copied together, so the second is never tested as a separator.
        // A lead byte with nothing after it is copied alone.
        if (IsSjisLeadByte(c) && i + 1 < stored.size() && stored[i + 1] != '\0') {
            current += stored[i];
            current += stored[++i];
            continue;
        }
        if (c == '/') {
            if (!current.empty()) {
                if (words.size() == maxWords) return words;
                words.push_back(current);
                current.clear();
            }
            continue;
        }
        current += stored[i];
    }
    if (!current.empty() && words.size() < maxWords) words.push_back(current);
    return words;
}

void KeywordHistory::Load(const std::string& stored) {
    std::vector<std::string> words = SplitKeywords(stored, kKeywordLoadMaxWords);
    // Add puts each word at the head, so "a/b/c" is added as c, b, a and ends up as a, b, c again.
    for (auto it = words.rbegin(); it != words.rend(); ++it) {
        if (it->size() > kKeywordMaxBytes) continue;  // would not fit a search word
        Add(*it);
    }
}

std::string KeywordHistory::Joined() const {
    std::string joined;
    for (const std::string& word : words_) {
        // The 1 is for the separator: after 1000 bytes a word of 22 still fits and one of 23 does
        // not. The first word that does not fit ends the loop, so older, shorter ones are left out
        // too.
        if (joined.size() + word.size() + 1 >= kKeywordStoreLimit) break;
        if (!joined.empty()) joined += '/';
        joined += word;
    }
    return joined;
}

KeywordHistory& CurrentKeywordHistory() {
    static KeywordHistory history;
    return history;
}
