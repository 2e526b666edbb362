#include "tools/cntwords/ngrams.h"

namespace qm::words {

void CountNgrams(std::string_view text, size_t n, WordFinder& finder, WordCounts& counts) {
  // Counts of n-grams read from text cannot reach 64 bits, as those of words
  // cannot.
  ForEachNgramOf(
      text, n,
      [&finder](std::string_view line, auto&& add) {
        finder.ForEachWordOf(line, [&add](std::string_view word) { add(word); });
      },
      [&counts](std::string_view key) { AddCount(counts, key, 1); });
}

std::vector<std::string> SplitNgrams(std::string_view text, size_t n) {
  std::vector<std::string> ngrams;
  ForEachNgram(text, n, [&](std::string_view key) { ngrams.push_back(FullUpperCase(key)); });
  return ngrams;
}

}  // namespace qm::words
