// What a word is.
//
// One pass over the line finds the runs of word characters (every other
// character, the blank included, separates them), trims hyphens and
// apostrophes from both ends of each run and keeps what is left, if
// anything.  The words are views into the line; nothing is copied.
#include "engine/words.h"

#include <array>
#include <cstddef>

#include "base/errors.h"

namespace qm {

namespace {

enum CharClass : unsigned char { kSeparator, kLetter, kEdge };

constexpr std::array<CharClass, 256> MakeClasses() {
  std::array<CharClass, 256> classes{};
  for (int c = 'A'; c <= 'Z'; ++c) classes[static_cast<size_t>(c)] = kLetter;
  for (int c = 'a'; c <= 'z'; ++c) classes[static_cast<size_t>(c)] = kLetter;
  classes['\''] = kEdge;
  classes['-'] = kEdge;
  return classes;
}

constexpr std::array<CharClass, 256> kClasses = MakeClasses();

inline CharClass ClassOf(char c) {
  return kClasses[static_cast<unsigned char>(c)];
}

}  // namespace

void ExtractLineWords(std::string_view line, std::vector<std::string_view>& words) {
  words.clear();
  const size_t n = line.size();
  size_t i = 0;
  while (i < n) {
    if (ClassOf(line[i]) == kSeparator) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < n && ClassOf(line[i]) != kSeparator) ++i;
    // The token takes the next place of the table before it is trimmed, so
    // once the table is full even a token that would be dropped overflows it.
    if (words.size() > static_cast<size_t>(LineWordBound)) RaiseError(kSubscriptOutOfRange);
    size_t first = start;
    size_t end = i;
    while (first < end && ClassOf(line[first]) == kEdge) ++first;
    while (end > first && ClassOf(line[end - 1]) == kEdge) --end;
    if (first < end) words.push_back(line.substr(first, end - first));
  }
}

}  // namespace qm
