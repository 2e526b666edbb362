// How cntwords finds words: the segmentation of the text, and the
// normalisation it goes through first.  The default rule (runs of word
// characters, no normalisation) is the suite's own; the others are chosen
// with --segment and --normalize.
#pragma once

namespace qm::words {

enum class Segmentation {
  kRuns,   // runs of word characters, trimmed of apostrophes and hyphens (splitter.h)
  kUax29,  // Unicode's word boundaries, with dictionaries for the scripts written without spaces
};

enum class Normalization { kNone, kNfc, kNfkc };

struct WordRule {
  Segmentation segmentation = Segmentation::kRuns;
  Normalization normalization = Normalization::kNone;

  // True for the suite's own rule, which ForEachWord follows alone.
  bool IsDefault() const { return *this == WordRule{}; }
  bool operator==(const WordRule&) const = default;
};

}  // namespace qm::words
