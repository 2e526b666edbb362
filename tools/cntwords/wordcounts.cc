#include "tools/cntwords/wordcounts.h"

#include <stdexcept>
#include <utility>

#include "tools/cntwords/splitter.h"

namespace qm::words {

void CountText(std::string_view text, WordCounts& counts, std::string& buffer) {
  ForEachWord(text, buffer, [&counts](std::string_view key) {
    auto at = counts.find(AsKey(key));
    if (at != counts.end()) {
      ++at->second;
    } else {
      counts.emplace(std::string(key), 1);
    }
  });
}

std::vector<Entry> MergeCounts(std::vector<WordCounts>& parts) {
  if (parts.empty()) return {};
  // The largest part is the base; the others are added to it.  Keys beyond
  // ASCII are upper-cased in full on the way, so they may meet other keys.
  size_t largest = 0;
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].size() > parts[largest].size()) largest = i;
  }
  WordCounts whole = std::move(parts[largest]);
  std::vector<std::pair<std::string, uint64_t>> moved;
  for (auto at = whole.begin(); at != whole.end();) {
    if (HasNonAscii(at->first)) {
      moved.emplace_back(FullUpperCase(at->first), at->second);
      whole.erase(at++);
    } else {
      ++at;
    }
  }
  // Counts of words read from text cannot reach 64 bits: 2^64 words would
  // take more bytes than any input holds.
  auto add = [&whole](std::string_view word, uint64_t n) {
    if (!AddCount(whole, word, n)) throw std::overflow_error("count beyond 64 bits");
  };
  for (const auto& [word, n] : moved) add(word, n);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i == largest) continue;
    for (const auto& [key, n] : parts[i]) {
      if (HasNonAscii(key)) {
        add(FullUpperCase(key), n);
      } else {
        add(key, n);
      }
    }
    parts[i] = WordCounts();
  }
  std::vector<Entry> entries;
  entries.reserve(whole.size());
  for (auto& [word, n] : whole) entries.push_back({word, n});
  return entries;
}

}  // namespace qm::words
