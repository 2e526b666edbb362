/*
 * Turns the program's arguments into one Options value, or raises a MessageError for the first
 * fault met. ParseOptions goes over the arguments once, finds each option's full name in the
 * option table, which also says whether a long option takes a value, and hands name and value to
 * Apply, which has the value parsed and stores it. An option given again replaces its earlier
 * value, while file names add up in their order. Combinations are checked only after the last
 * argument, because options may come in any order.
 */
#include "tools/cntwords/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>
#include <vector>

#include "core/optiontable.h"
#include "tools/cntwords/encodings.h"
#include "tools/cntwords/usage.h"

namespace qm::words {

namespace {

// Gives the error back for the caller to throw. The option is named in full, so `-j +2` is
// reported as '--jobs'.
MessageError InvalidArgument(std::string_view option, std::string_view text) {
  return MessageError("invalid argument '" + std::string(text) + "' for '" + std::string(option) +
                      "'");
}

// A whole decimal number from `low` up, or MessageError.
uint64_t ParseNumber(std::string_view option, std::string_view text, uint64_t low) {
  uint64_t n = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, n);
  // An overflowing number still stops at its end and leaves n at 0, which --top would take, so the
  // error code has to be looked at too.
  if (text.empty() || text[0] == '+' || stop != end || error != std::errc() || n < low) {
    throw InvalidArgument(option, text);
  }
  return n;
}

Format ParseFormat(std::string_view text) {
  if (text == "cnt") return Format::kCnt;
  if (text == "tsv") return Format::kTsv;
  if (text == "json") return Format::kJson;
  if (text == "jsonl") return Format::kJsonl;
  throw MessageError("invalid argument '" + std::string(text) +
                     "' for '--format' (cnt, tsv, json or jsonl)");
}

Order ParseOrder(std::string_view text) {
  if (text == "alpha") return Order::kAlpha;
  if (text == "freq") return Order::kFreq;
  throw MessageError("invalid argument '" + std::string(text) + "' for '--sort' (alpha or freq)");
}

// The default segmentation has no word of its own: it is what leaving the option out gives.
Segmentation ParseSegmentation(std::string_view text) {
  if (text == "uax29") return Segmentation::kUax29;
  throw MessageError("invalid argument '" + std::string(text) + "' for '--segment' (uax29)");
}

Normalization ParseNormalization(std::string_view text) {
  if (text == "nfc") return Normalization::kNfc;
  if (text == "nfkc") return Normalization::kNfkc;
  throw MessageError("invalid argument '" + std::string(text) +
                     "' for '--normalize' (nfc or nfkc)");
}

std::string ParseEncoding(std::string_view text) {
  std::string name(text);
  // An unknown name is refused here, with the command line; a known one is kept as spelled, so
  // `latin1` stays `latin1`.
  if (!IsKnownEncoding(name)) {
    throw MessageError("invalid argument '" + name +
                       "' for '--encoding' (an encoding such as ISO-8859-1, windows-1252 or "
                       "UTF-16)");
  }
  return name;
}

// A long option as the command line names it: its name without "--", and
// whether it takes a value.
struct LongOption {
  std::string_view name;
  bool has_value;
};

// The option that `name` names, in full or abbreviated: the first option of
// the table that begins so.  An option added later stands after those that
// begin as it does (--segment after --sort, --normalize after --no-progress,
// --total after --top, --min-count after --merge), so that an abbreviation
// keeps naming what it named: "--t" and "--to" still name --top, "--tot"
// names --total.
LongOption FindLongOption(std::string_view name, std::string_view arg) {
  // `--=x` comes here with an empty name, which every spelling begins with; without this test it
  // would name the table's first long option.
  if (!name.empty()) {
    for (const OptionEntry& entry : CntwordsTable().entries) {
      if (entry.reading != Reading::kOption) continue;
      for (std::string_view spelling : Spellings(entry)) {
        // A name given in full gets no preference over an abbreviation, so a new option whose
        // whole name begins an older one's could not be reached after it.
        if (spelling.starts_with("--") && spelling.substr(2).starts_with(name)) {
          return {spelling.substr(2), !entry.value.empty()};
        }
      }
    }
  }
  throw MessageError("unrecognized option '" + std::string(arg) + "'");
}

// The name of the long option that "-" and `letter` abbreviates ("-o" for
// "--output"); every such option takes a value.
std::string_view ShortOptionName(char letter) {
  const std::string short_spelling{'-', letter};
  for (const OptionEntry& entry : CntwordsTable().entries) {
    if (entry.reading != Reading::kOption) continue;
    const std::vector<std::string_view> spellings = Spellings(entry);
    if (std::find(spellings.begin(), spellings.end(), short_spelling) == spellings.end()) continue;
    for (std::string_view spelling : spellings) {
      if (spelling.starts_with("--")) return spelling.substr(2);
    }
  }
  throw MessageError("invalid option -- '" + std::string(1, letter) + "'");
}

// `value` is empty for an option that takes none. A name found in the table but without a branch
// here would be accepted and change nothing.
void Apply(Options& options, std::string_view name, std::string_view value) {
  const std::string option = "--" + std::string(name);
  if (name == "help") {
    options.help = true;
  } else if (name == "version") {
    options.version = true;
  } else if (name == "merge") {
    options.merge = true;
  } else if (name == "format") {
    options.format = ParseFormat(value);
  } else if (name == "sort") {
    options.order = ParseOrder(value);
  } else if (name == "top") {
    // 0 is a valid limit here, while --min-count, --ngrams and --jobs start at 1.
    options.top = ParseNumber(option, value, 0);
  } else if (name == "total") {
    options.total = true;
  } else if (name == "min-count") {
    options.min_count = ParseNumber(option, value, 1);
  } else if (name == "stop-words") {
    if (value.empty()) throw MessageError("an empty name for '--stop-words'");
    options.stop_words = std::string(value);
  } else if (name == "ngrams") {
    options.ngrams = ParseNumber(option, value, 1);
  } else if (name == "output") {
    if (value.empty()) throw MessageError("an empty name for '--output'");
    options.output = std::string(value);
  } else if (name == "jobs") {
    const uint64_t jobs = ParseNumber(option, value, 1);
    // Checked before the cast, so that a huge number cannot wrap into a small int. 0 is refused
    // above, though Options uses it for one job a processor.
    if (jobs > 1024) throw MessageError("at most 1024 jobs");
    options.jobs = static_cast<int>(jobs);
  } else if (name == "progress") {
    options.progress = ProgressMode::kOn;
  } else if (name == "no-progress") {
    options.progress = ProgressMode::kOff;
  } else if (name == "segment") {
    options.rule.segmentation = ParseSegmentation(value);
  } else if (name == "normalize") {
    options.rule.normalization = ParseNormalization(value);
  } else if (name == "encoding") {
    options.encoding = ParseEncoding(value);
  } else if (name == "memory") {
    options.memory = ParseMemorySize(option, value);
  } else if (name == "temporary-directory") {
    if (value.empty()) throw MessageError("an empty name for '--temporary-directory'");
    options.temporary_directory = std::string(value);
  }
}

// Refuses the options that do not go together.
void CheckTogether(const Options& options) {
  // What counts is that the option was given, so even --min-count=1, which drops nothing, is
  // refused.
  if (options.format == Format::kTsv && options.min_count) {
    throw MessageError("'--min-count' would make partial counts (--format=tsv) inexact");
  }
  if (options.format == Format::kTsv && options.total) {
    throw MessageError(
        "'--total' does not go with partial counts (--format=tsv): they hold "
        "entries alone");
  }
  if (options.merge && options.ngrams) {
    throw MessageError(
        "'--ngrams' does not go with '--merge': partial counts hold their n-grams "
        "already");
  }
  const bool reads_standard_input =
      options.files.empty() ||
      std::find(options.files.begin(), options.files.end(), "-") != options.files.end();
  if (options.stop_words == "-" && reads_standard_input) {
    throw MessageError("standard input cannot be both the stop words and an input");
  }
}

}  // namespace

MemorySize ParseMemorySize(std::string_view option, std::string_view text) {
  uint64_t n = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, n);
  // A single character at most may follow the digits: `1.5G` leaves `.5G` and is refused. 0 is
  // refused in every unit.
  if (text.empty() || text[0] < '0' || text[0] > '9' || error != std::errc() || n == 0 ||
      end - stop > 1) {
    throw InvalidArgument(option, text);
  }
  const char unit = stop == end ? 'K' : *stop;
  if (unit == '%') {
    if (n > 100) throw InvalidArgument(option, text);
    return {n, true};
  }
  static constexpr std::string_view kUnits = "bKMGT";
  // The place in kUnits is the power of 1024: b 0, K 1, M 2, G 3, T 4. `b` must not be
  // upper-cased, as `B` is not among the units.
  const size_t power = kUnits.find(unit == 'b' ? unit : static_cast<char>(std::toupper(unit)));
  if (power == std::string_view::npos) throw InvalidArgument(option, text);
  for (size_t i = 0; i < power; ++i) {
    // Tested before each multiplication, as the product could wrap. `99999999999T` passes twice,
    // reaching about 1.05e17, and is refused the third time, the limit being about 1.8e16.
    if (n > UINT64_MAX / 1024) throw InvalidArgument(option, text);
    n *= 1024;
  }
  return {n, false};
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  bool names_only = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A lone `-` and an empty argument are file names too. Past this test an argument has at least
    // two characters, which arg[1] below relies on.
    if (names_only || arg == "-" || !arg.starts_with("-")) {
      options.files.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      names_only = true;
      continue;
    }
    if (arg.starts_with("--")) {
      const size_t equals = arg.find('=');
      const std::string_view given =
          arg.substr(2, equals == std::string_view::npos ? equals : equals - 2);
      const LongOption option = FindLongOption(given, arg.substr(0, equals));
      std::string_view value;
      if (equals != std::string_view::npos) {
        if (!option.has_value) {
          throw MessageError("option '--" + std::string(option.name) +
                             "' doesn't allow an argument");
        }
        value = arg.substr(equals + 1);
      } else if (option.has_value) {
        if (i + 1 == args.size()) {
          throw MessageError("option '--" + std::string(option.name) + "' requires an argument");
        }
        // The next argument is the value whatever it looks like: `--output --merge` names
        // `--merge` as the output.
        value = args[++i];
      }
      Apply(options, option.name, value);
      continue;
    }
    // Short options: -o FILE, -oFILE, -j N, -jN.
    const char letter = arg[1];
    const std::string_view name = ShortOptionName(letter);
    std::string_view value = arg.substr(2);
    // There is no test of whether the option takes a value, because those ShortOptionName finds
    // do. Short options are not grouped: in `-oOUT` everything after the letter is the value.
    if (value.empty()) {
      if (i + 1 == args.size()) {
        throw MessageError("option requires an argument -- '" + std::string(1, letter) + "'");
      }
      value = args[++i];
    }
    Apply(options, name, value);
  }
  if (!options.help && !options.version) CheckTogether(options);
  return options;
}

}  // namespace qm::words
