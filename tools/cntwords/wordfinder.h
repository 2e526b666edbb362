// The words of texts by any of cntwords' word rules (wordrule.h).
//
// The default rule is ForEachWord's.  The others go through ICU: the text is
// normalised first (NFC or NFKC) when the rule says so, and its words are
// then either ForEachWord's runs, or the pieces between Unicode's word
// boundaries (ICU's word break iterator, with its dictionaries for Chinese,
// Japanese, Thai, Lao, Khmer and Burmese) that hold a letter.  A word is
// upper-cased in full; when the text was normalised, the word is normalised
// again, since an upper-case form need not be ("i" and a combining dot above
// upper-case to "I" and the dot, which compose to "İ").
//
// Under every rule a byte that is no UTF-8 separates words (the valid text
// between such bytes is found words in on its own), and so does the place
// that RuleChunkEnd gives: a text cut there, or counted in parts cut at line
// ends, has the words of the whole.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <absl/functional/function_ref.h>

#include "tools/cntwords/wordrule.h"

namespace qm::words {

class WordFinder {
 public:
  // ICU reads texts of fewer than 2^31 bytes: a longer stretch of valid text
  // is found words in piece by piece, each cut where RuleChunkEnd says within
  // its first `piece_limit` bytes, or else after a character.
  static constexpr size_t kPieceLimit = size_t{1} << 30;

  // Makes nothing yet: ICU's objects are made for the first text, so that a
  // failure to make them is a failure of that text's counting.
  explicit WordFinder(WordRule rule, size_t piece_limit = kPieceLimit);
  ~WordFinder();
  WordFinder(const WordFinder&) = delete;
  WordFinder& operator=(const WordFinder&) = delete;

  // The words of `text`, in order.  A finder serves one thread.
  std::vector<std::string> Words(std::string_view text);

  using Found = absl::FunctionRef<void(std::string_view)>;

  // Calls `found` with each word of `text`, in order (a view, valid until
  // the next call).
  void ForEachWordOf(std::string_view text, Found found) { ForEach(text, found); }

  // Frees the working storage that went beyond `bytes` (for a long word).
  void Trim(size_t bytes);

 private:
  struct Icu;

  void ForEach(std::string_view text, Found found);
  void ForEachInPiece(std::string_view piece, Found found);
  void Segment(std::string_view text, Found found);

  WordRule rule_;
  size_t piece_limit_;
  std::string buffer_;      // the word being found
  std::string normalized_;  // the normalised text of a piece
  std::string key_;         // a word normalised again
  std::unique_ptr<Icu> icu_;
};

// Where a chunk may end under the rules other than the default: just after
// the last LF of `data`, or between its last blank (space or tab) and an
// ASCII byte after it, whichever comes later; 0 when there is neither.  No
// rule joins what stands on the two sides of either: each is a word
// boundary in Unicode's rules, and a normalisation never reaches across it
// (a line end and a blank are starters that compose with nothing, and an
// ASCII byte after a blank is one too).
size_t RuleChunkEnd(const char* data, size_t size);

}  // namespace qm::words
