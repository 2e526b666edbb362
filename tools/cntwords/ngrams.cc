#include "tools/cntwords/ngrams.h"

namespace qm::words {

void CountNgrams(std::string_view text, size_t n, WordCounts& counts) {
  // Counts of n-grams read from text cannot reach 64 bits, as those of words
  // cannot.
  ForEachNgram(text, n, [&counts](std::string_view key) { AddCount(counts, key, 1); });
}

std::vector<std::string> SplitNgrams(std::string_view text, size_t n) {
  std::vector<std::string> ngrams;
  ForEachNgram(text, n, [&](std::string_view key) { ngrams.push_back(FullUpperCase(key)); });
  return ngrams;
}

}  // namespace qm::words
