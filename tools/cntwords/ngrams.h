// N-grams: the sequences of n consecutive words of a line, each counted as
// a word is, under its words joined by one blank ("OF THE").  A line ends
// at LF, at CR, or at CR LF, as the legacy tools' texts end their lines;
// the end of an input ends its last line.  Line ends are the only
// boundaries: punctuation between two words of a line does not part them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tools/cntwords/splitter.h"
#include "tools/cntwords/wordfinder.h"

namespace qm::words {

// Calls `found(key)` for each n-gram of `text` (n at least 1), in order:
// the words of each line, as `words_of(line, add)` gives them to `add`,
// joined by one blank.  The key is a view, valid until the next call.
template <typename WordsOf, typename Found>
void ForEachNgramOf(std::string_view text, size_t n, WordsOf&& words_of, Found&& found) {
  std::string line;            // the keys of a line's words, a blank between two
  std::vector<size_t> starts;  // where each of them begins in `line`
  while (!text.empty()) {
    const size_t end = std::min(text.find_first_of("\r\n"), text.size());
    line.clear();
    starts.clear();
    words_of(text.substr(0, end), [&](std::string_view key) {
      if (!starts.empty()) line.push_back(' ');
      starts.push_back(line.size());
      line.append(key);
    });
    for (size_t i = 0; i + n <= starts.size(); ++i) {
      const size_t stop = i + n < starts.size() ? starts[i + n] - 1 : line.size();
      found(std::string_view(line).substr(starts[i], stop - starts[i]));
    }
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

// The same with the splitter's keys of the words (see ForEachWord).
template <typename Found>
void ForEachNgram(std::string_view text, size_t n, Found&& found) {
  std::string word_buffer;
  ForEachNgramOf(
      text, n, [&](std::string_view line, auto&& add) { ForEachWord(line, word_buffer, add); },
      found);
}

// Calls `found(key)` for each n-gram of `text`, in order, of the words that
// `finder` finds by its rule.
template <typename Found>
void ForEachNgramOf(std::string_view text, size_t n, WordFinder& finder, Found&& found) {
  ForEachNgramOf(
      text, n,
      [&finder](std::string_view line, auto&& add) {
        finder.ForEachWordOf(line, [&add](std::string_view word) { add(word); });
      },
      found);
}

// The n-grams of `text`, fully upper-cased, in order.
std::vector<std::string> SplitNgrams(std::string_view text, size_t n);

}  // namespace qm::words
