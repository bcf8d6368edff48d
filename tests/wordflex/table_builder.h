// Small hand-made inflection tables for tests, owning their storage.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "wordflex/wordflex.h"

class TableBuilder {
public:
    // Starts a new block (appended to the list) with `formCount` slots per row.
    TableBuilder& Block(int8_t selector1, int8_t selector2, uint32_t formCount) {
        blocks_.push_back({});
        auto& block = blocks_.back();
        block.block.selector1 = selector1;
        block.block.selector2 = selector2;
        block.block.formCount = formCount;
        return *this;
    }
    TableBuilder& Suffixes(std::vector<std::string> suffixes) {
        auto& block = blocks_.back();
        for (auto& s : suffixes) block.suffixes.push_back(Keep(s));
        return *this;
    }
    TableBuilder& PairCode(int8_t code) {
        blocks_.back().block.pairCode = code;
        return *this;
    }
    // A row: key (empty for none) and one (text, ending) pair per slot; an
    // empty string stands for null.
    TableBuilder& Row(const std::string& key,
                      std::vector<std::pair<std::string, std::string>> slots) {
        auto& block = blocks_.back();
        block.rows.push_back({key.empty() ? nullptr : Keep(key), nullptr, nullptr});
        auto& forms = block.forms.emplace_back();
        for (auto& [text, ending] : slots)
            forms.push_back({text.empty() ? nullptr : Keep(text),
                             ending.empty() ? nullptr : Keep(ending), {}});
        return *this;
    }
    // An irregular row: key and its forms.
    TableBuilder& Forms(const std::string& key, const std::vector<std::string>& forms) {
        std::vector<std::pair<std::string, std::string>> slots;
        for (auto& f : forms) slots.emplace_back(f, "");
        return Row(key, slots);
    }
    // Links everything; the builder must outlive the returned head.
    const InflectionBlock* Head() {
        for (size_t b = 0; b < blocks_.size(); ++b) {
            auto& block = blocks_[b];
            for (size_t r = 0; r < block.rows.size(); ++r) {
                block.rows[r].forms = block.forms[r].data();
                block.rows[r].next = r + 1 < block.rows.size() ? &block.rows[r + 1] : nullptr;
            }
            block.block.suffixCount = static_cast<uint8_t>(block.suffixes.size());
            block.block.suffixes = block.suffixes.empty() ? nullptr : block.suffixes.data();
            block.block.rows = block.rows.empty() ? nullptr : block.rows.data();
            block.block.next = b + 1 < blocks_.size() ? &blocks_[b + 1].block : nullptr;
        }
        return blocks_.empty() ? nullptr : &blocks_[0].block;
    }

private:
    struct OwnedBlock {
        InflectionBlock block{};
        std::vector<const char*> suffixes;
        std::vector<InflectionRow> rows;
        std::deque<std::vector<InflectionForm>> forms;
    };
    const char* Keep(const std::string& s) { return strings_.emplace_back(s).c_str(); }

    std::deque<std::string> strings_;
    std::deque<OwnedBlock> blocks_;
};
