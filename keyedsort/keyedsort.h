// The keyed sort that orders every word table.
//
// SortWithTags is a Shell sort with a halving gap that moves a companion (tag)
// array in step with the keys.  The order that equal keys end in is the one
// this exact sequence of comparisons and exchanges produces, and it becomes
// the order of lines in the count files, so the sequence is part of the
// contract.  The order is computed from the ranks of the keys, pass by pass
// (internal/chainsort.h, which only this library includes), to the same
// result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/texttable.h"

namespace qm {

enum class SortOrder { Ascending, Descending };

// The 256-byte table that folds a to z onto A to Z and leaves every other
// byte as it is.
std::string_view AsciiUpperCollation();

// Sorts keys[first] .. keys[first + n - 1], n = count (0: to the end of the
// array), applying every exchange to the tags at the same positions.
// collation: empty for plain byte comparison, or a 256-byte table.
// Errors (before anything changes): 9 first out of bounds; 5 empty keys,
// negative count, range past the end, too few tags, collation length not 0/256.
void SortWithTags(std::vector<std::string>& keys, int first, int count, std::vector<int16_t>* tags,
                  SortOrder order, std::string_view collation);
void SortWithTags(std::vector<int16_t>& keys, int first, int count, std::vector<std::string>* tags,
                  SortOrder order);
// The same for the word tables, whose texts are held by reference: the
// elements move, the texts stay where they are.
void SortWithTags(TextTable& keys, int first, int count, std::vector<int16_t>* tags,
                  SortOrder order, std::string_view collation);
void SortWithTags(std::vector<int16_t>& keys, int first, int count, TextTable* tags,
                  SortOrder order);
// 16-bit keys alone.
inline void SortWithTags(std::vector<int16_t>& keys, int first, int count, std::nullptr_t,
                         SortOrder order) {
  SortWithTags(keys, first, count, static_cast<TextTable*>(nullptr), order);
}

}  // namespace qm
