// The stream subbooks of a dictionary source: scenes of pictures with
// transition effects, sounds, clickable areas and jumps, written as the
// subbook's STREAM/PLAY file.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "tools/bookwriter/book_writer.h"
#include "tools/mkbook/dictionary_source.h"

namespace mkbook {

// Text positions of the entries of the dictionary subbooks built so far:
// directory -> heading -> position.
using EntryPositions = std::map<std::string, std::map<std::string, uint32_t>>;

// The stream file of source.subbooks[index]; throws a Failure naming the line at fault.
std::vector<uint8_t> StreamFileOf(const DictionarySource& source, size_t index, const EntryPositions& entries);
// Adds that subbook (media kind 0xF0) with its stream file to the book.
void BuildStreamSubbook(const DictionarySource& source, size_t index, const EntryPositions& entries,
                        bookwriter::BookWriter& book);

}  // namespace mkbook
