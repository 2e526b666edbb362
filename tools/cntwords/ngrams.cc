/*
 * Gathers a text's n-grams as strings of their own, since each key's view soon expires.
 */
#include "tools/cntwords/ngrams.h"

namespace qm::words {

std::vector<std::string> SplitNgrams(std::string_view text, size_t n) {
  std::vector<std::string> ngrams;
  ForEachNgram(text, n, [&](std::string_view key) { ngrams.push_back(FullUpperCase(key)); });
  return ngrams;
}

}  // namespace qm::words
