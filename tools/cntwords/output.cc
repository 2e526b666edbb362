#include "tools/cntwords/output.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

#include "tools/cntwords/parallel.h"

namespace qm::words {

namespace {

// The legacy tables hold 20001 entries, counts are 16-bit, and a line of a
// count file holds at most 32750 characters: the word, "," and the count.
constexpr size_t kLegacyEntryLimit = 20001;
constexpr uint64_t kLegacyCountLimit = 32767;
constexpr size_t kLegacyWordLimit = 32747;

void AppendCount(std::string& out, uint64_t count) {
  char digits[24];
  const auto [end, ignored] = std::to_chars(digits, digits + sizeof digits, count);
  out.append(digits, end);
}

// Words hold no character that JSON must escape; the escapes stand for
// partial counts merged from files that hold one.
void AppendJsonString(std::string& out, const std::string& text) {
  out.push_back('"');
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out.append("\\u00");
      out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 15]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

}  // namespace

namespace {

bool AlphaBefore(const Entry& a, const Entry& b) {
  return a.word < b.word;
}

bool FreqBefore(const Entry& a, const Entry& b) {
  return a.count != b.count ? a.count > b.count : a.word < b.word;
}

// Sorts `threads` pieces at once, then merges neighbouring runs in rounds.
template <typename Before>
void ParallelSort(std::vector<Entry>& entries, size_t threads, Before before) {
  threads = std::max<size_t>(1, std::min(threads, entries.size() / 4096 + 1));
  std::vector<size_t> bounds;
  for (size_t i = 0; i <= threads; ++i) bounds.push_back(entries.size() * i / threads);
  const auto at = [&](size_t i) { return entries.begin() + static_cast<ptrdiff_t>(i); };
  RunParallel(threads, [&](size_t i) { std::sort(at(bounds[i]), at(bounds[i + 1]), before); });
  while (bounds.size() > 2) {
    std::vector<size_t> merged;
    for (size_t i = 0; i + 2 < bounds.size(); i += 2) merged.push_back(bounds[i]);
    if (bounds.size() % 2 == 0) merged.push_back(bounds[bounds.size() - 2]);
    merged.push_back(bounds.back());
    const size_t pairs = (bounds.size() - 1) / 2;
    RunParallel(pairs, [&](size_t k) {
      std::inplace_merge(at(bounds[2 * k]), at(bounds[2 * k + 1]), at(bounds[2 * k + 2]), before);
    });
    bounds = std::move(merged);
  }
}

}  // namespace

void SortEntries(std::vector<Entry>& entries, Order order, size_t threads) {
  if (order == Order::kAlpha) {
    ParallelSort(entries, threads, AlphaBefore);
  } else {
    ParallelSort(entries, threads, FreqBefore);
  }
}

namespace {

// The sum of the counts: 64-bit counts of merged partial counts may add up
// beyond 64 bits, and the total is still exact.
__extension__ typedef unsigned __int128 Total;

void AppendTotal(std::string& out, Total n) {
  char digits[40];
  char* first = digits + sizeof digits;
  do {
    *--first = static_cast<char>('0' + static_cast<int>(n % 10));
    n /= 10;
  } while (n != 0);
  out.append(first, digits + sizeof digits);
}

// The sum of the counts after `before_total`, the number of entries after
// `before_distinct`, then `after`.
void AppendTotals(std::string& out, const std::vector<Entry>& entries, const char* before_total,
                  const char* before_distinct, const char* after) {
  Total sum = 0;
  for (const Entry& e : entries) sum += e.count;
  out.append(before_total);
  AppendTotal(out, sum);
  out.append(before_distinct);
  AppendTotal(out, entries.size());
  out.append(after);
}

// The array of [word, count] pairs, one a line, without a line end after it.
void AppendJsonArray(std::string& out, const std::vector<Entry>& entries) {
  out.push_back('[');
  for (size_t i = 0; i < entries.size(); ++i) {
    out.append(i == 0 ? "\n[" : ",\n[");
    AppendJsonString(out, entries[i].word);
    out.append(", ");
    AppendCount(out, entries[i].count);
    out.push_back(']');
  }
  out.append(entries.empty() ? "]" : "\n]");
}

void AppendJsonLines(std::string& out, const std::vector<Entry>& entries) {
  for (const Entry& e : entries) {
    out.append("{\"word\": ");
    AppendJsonString(out, e.word);
    out.append(", \"count\": ");
    AppendCount(out, e.count);
    out.append("}\n");
  }
}

void AppendLines(std::string& out, const std::vector<Entry>& entries, Format format) {
  for (const Entry& e : entries) {
    out.append(e.word);
    // A count file's count has its sign: a blank for a positive number.
    out.append(format == Format::kCnt ? ", " : "\t");
    AppendCount(out, e.count);
    out.append(format == Format::kCnt ? "\r\n" : "\n");
  }
}

}  // namespace

std::string FormatEntries(const std::vector<Entry>& entries, Format format, bool total) {
  std::string out;
  size_t bytes = 64;
  for (const Entry& e : entries) bytes += e.word.size() + 24;
  out.reserve(format == Format::kJsonl ? bytes + 24 * entries.size() : bytes);
  switch (format) {
    case Format::kJson:
      // With a total, the array is a member of one object.
      if (total) out.append("{\"entries\": ");
      AppendJsonArray(out, entries);
      if (total) {
        AppendTotals(out, entries, ", \"total\": ", ", \"distinct\": ", "}\n");
      } else {
        out.push_back('\n');
      }
      break;
    case Format::kJsonl:
      AppendJsonLines(out, entries);
      if (total) AppendTotals(out, entries, "{\"total\": ", ", \"distinct\": ", "}\n");
      break;
    case Format::kCnt:
      AppendLines(out, entries, format);
      // An apostrophe begins a comment line, which count-file readers skip.
      if (total) AppendTotals(out, entries, "' total ", ", distinct ", "\r\n");
      break;
    case Format::kTsv:
      AppendLines(out, entries, format);
      break;
  }
  return out;
}

std::vector<std::string> LegacyLimitWarnings(const std::vector<Entry>& entries) {
  std::vector<std::string> warnings;
  if (entries.size() > kLegacyEntryLimit) {
    warnings.push_back(std::to_string(entries.size()) +
                       " entries: the legacy tools read at most 20001 entries");
  }
  uint64_t largest_count = 0;
  size_t longest_word = 0;
  for (const Entry& e : entries) {
    largest_count = std::max(largest_count, e.count);
    longest_word = std::max(longest_word, e.word.size());
  }
  if (largest_count > kLegacyCountLimit) {
    warnings.push_back("a count of " + std::to_string(largest_count) +
                       ": the legacy tools read counts up to 32767");
  }
  if (longest_word >= kLegacyWordLimit) {
    warnings.push_back("a word of " + std::to_string(longest_word) +
                       " bytes: the legacy tools read words of at most 32746 bytes");
  }
  return warnings;
}

}  // namespace qm::words
