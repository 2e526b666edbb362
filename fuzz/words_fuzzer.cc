// ExtractLineWords over arbitrary lines, against a reference that splits the
// line at every byte that is no word character, trims hyphens and
// apostrophes from both ends of each token and drops tokens left empty; and
// ExtractUpperCaseWords against the same words upper-cased.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "engine/words.h"
#include "fuzz/check.h"

namespace {

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsEdge(char c) {
  return c == '\'' || c == '-';
}
bool IsWordChar(char c) {
  return IsLetter(c) || IsEdge(c);
}

// The words, or error 9 (returns false) when a token comes after the table
// of 0 to LineWordBound is full.
bool ReferenceWords(std::string_view line, std::vector<std::string_view>& words) {
  words.clear();
  size_t i = 0;
  while (i < line.size()) {
    if (!IsWordChar(line[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < line.size() && IsWordChar(line[end])) ++end;
    if (words.size() == static_cast<size_t>(qm::LineWordBound) + 1) return false;
    std::string_view token = line.substr(i, end - i);
    while (!token.empty() && IsEdge(token.front())) token.remove_prefix(1);
    while (!token.empty() && IsEdge(token.back())) token.remove_suffix(1);
    if (!token.empty()) words.push_back(token);
    i = end;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> expected;
  const bool fits = ReferenceWords(line, expected);
  std::vector<std::string_view> words{"stale"};
  try {
    qm::ExtractLineWords(line, words);
  } catch (const qm::NumberedError& error) {
    FUZZ_CHECK(error.number() == qm::kSubscriptOutOfRange);
    FUZZ_CHECK(!fits);
    return 0;
  }
  FUZZ_CHECK(fits);
  FUZZ_CHECK(words.size() == expected.size());
  FUZZ_CHECK(words.size() <= static_cast<size_t>(qm::LineWordBound) + 1);
  const char* previous_end = line.data();
  for (size_t k = 0; k < words.size(); ++k) {
    const std::string_view w = words[k];
    // Views into the line, in order, not overlapping, each the reference word.
    FUZZ_CHECK(w.data() == expected[k].data() && w.size() == expected[k].size());
    FUZZ_CHECK(w.data() >= previous_end && w.data() + w.size() <= line.data() + line.size());
    FUZZ_CHECK(!w.empty() && IsLetter(w.front()) && IsLetter(w.back()));
    for (char c : w) FUZZ_CHECK(IsWordChar(c));
    previous_end = w.data() + w.size();
  }

  std::string upper;
  std::vector<std::string_view> upper_words;
  qm::ExtractUpperCaseWords(line, upper, upper_words);
  FUZZ_CHECK(upper_words.size() == words.size());
  for (size_t k = 0; k < words.size(); ++k) {
    const std::string_view w = upper_words[k];
    FUZZ_CHECK(w.size() == words[k].size());
    FUZZ_CHECK(w.data() >= upper.data() && w.data() + w.size() + 7 <= upper.data() + upper.size());
    for (size_t i = 0; i < w.size(); ++i) {
      const char c = words[k][i];
      FUZZ_CHECK(w[i] == (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c));
    }
  }
  return 0;
}
