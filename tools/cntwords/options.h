// The command line of cntwords, read in the GNU way: options and file names
// in any order, "--" before names that begin with "-", "-" for standard
// input, long options with "=VALUE" or the value as the next argument.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/cntwords/messageerror.h"
#include "tools/cntwords/output.h"
#include "tools/cntwords/wordrule.h"

namespace qm::words {

enum class ProgressMode { kAuto, kOn, kOff };

// --memory=SIZE: a number of bytes, or a share of the memory.
struct MemorySize {
  uint64_t amount = 0;
  bool percent = false;  // `amount` percent of the memory there is

  bool operator==(const MemorySize&) const = default;
};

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

  // Where the counts are held.
  std::optional<MemorySize> memory;  // none: a quarter of the memory
  std::string temporary_directory;   // empty: TMPDIR, else /tmp

  bool operator==(const Options&) const = default;
};

// SIZE as sort -S takes it: a whole number and a unit, b for bytes, K, M, G
// or T (k, m, g, t too) for 1024 bytes and its powers, % for a share of the
// memory (1 to 100); no unit is K.  Raises MessageError naming `option`.
MemorySize ParseMemorySize(std::string_view option, std::string_view text);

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
