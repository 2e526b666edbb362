// The command line of cntwords, read in the GNU way: options and file names
// in any order, "--" before names that begin with "-", "-" for standard
// input, long options with "=VALUE" or the value as the next argument.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/cntwords/messageerror.h"
#include "tools/cntwords/output.h"
#include "tools/cntwords/wordrule.h"

namespace qm::words {

enum class ProgressMode { kAuto, kOn, kOff };

struct Options {
  bool help = false;
  bool version = false;
  bool merge = false;
  Format format = Format::kCnt;
  Order order = Order::kAlpha;
  std::optional<uint64_t> top;
  std::optional<std::string> output;  // -o FILE; standard output when none
  int jobs = 0;                       // 0: one a processor
  ProgressMode progress = ProgressMode::kAuto;
  WordRule rule;                        // --segment, --normalize
  std::optional<std::string> encoding;  // --encoding; none: UTF-8 unless a byte-order mark says
  std::vector<std::string> files;       // none: standard input

  // What is counted, and which of the entries are written and how.
  std::optional<uint64_t> ngrams;         // 1 up; none: words (1)
  std::optional<uint64_t> min_count;      // 1 up; none: every entry
  std::optional<std::string> stop_words;  // the file of words left out
  bool total = false;

  bool operator==(const Options&) const = default;
};

// The options of `args` (the arguments after the program's name).  Raises
// MessageError for a command line that cannot be followed, its reason
// naming the fault: an option or value it does not know, or options that
// do not go together (--min-count or --total with --format=tsv, whose
// partial counts must hold every word for --merge and nothing else;
// --ngrams with --merge, whose partial counts hold their n-grams already;
// --stop-words=- when standard input is also an input).  With --help or
// --version, options that do not go together are not refused.
Options ParseOptions(const std::vector<std::string>& args);

}  // namespace qm::words
