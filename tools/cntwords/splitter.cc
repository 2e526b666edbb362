/*
 * Completes the upper-casing that ForEachWord does for ASCII letters only: pure ASCII keys are
 * just copied, others are mapped in full.
 */
#include "tools/cntwords/splitter.h"

namespace qm::words {

std::string FullUpperCase(std::string_view key) {
  if (!HasNonAscii(key)) return std::string(key);
  std::string upper;
  AppendUpperCase(key, upper);
  return upper;
}

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::string buffer;
  // Stores copies, since the next word overwrites `buffer`.
  ForEachWord(text, buffer, [&](std::string_view key) { words.push_back(FullUpperCase(key)); });
  return words;
}

}  // namespace qm::words
