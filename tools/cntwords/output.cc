#include "tools/cntwords/output.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace qm::words {

namespace {

// The legacy tables hold 20001 entries, counts are 16-bit, and a line of a
// count file holds at most 32750 characters: the word, "," and the count.
constexpr size_t kLegacyEntryLimit = 20001;
constexpr uint64_t kLegacyCountLimit = 32767;
// The first length that is too long, unlike the two limits above, which are the last values
// allowed: 32746 bytes pass and 32747 give a warning.
constexpr size_t kLegacyWordLimit = 32747;

// What a writer holds before it writes: the whole list's writer, and a
// piece's, of which one a thread runs at once.
constexpr size_t kBufferSize = size_t{1} << 20;
constexpr size_t kPieceBufferSize = size_t{128} << 10;

void AppendCount(std::string& out, uint64_t count) {
  // The largest 64-bit count has 20 digits, so the conversion cannot run out of room and its error
  // code can be ignored.
  char digits[24];
  const auto [end, ignored] = std::to_chars(digits, digits + sizeof digits, count);
  out.append(digits, end);
}

void AppendTotal(std::string& out, ListFigures::Total n) {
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
void AppendTotals(std::string& out, const ListFigures& figures, const char* before_total,
                  const char* before_distinct, const char* after) {
  out.append(before_total);
  AppendTotal(out, figures.total);
  out.append(before_distinct);
  AppendTotal(out, figures.entries);
  out.append(after);
}

// Words hold no character that JSON must escape; the escapes stand for
// partial counts merged from files that hold one.
void AppendJsonEscaped(std::string& out, std::string_view text) {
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
}

class StringSink : public ByteSink {
 public:
  explicit StringSink(std::string& text) : text_(text) {}
  void Write(std::string_view bytes) override { text_.append(bytes); }

 private:
  std::string& text_;
};

}  // namespace

void ListFigures::Note(std::string_view word, uint64_t count) {
  ++entries;
  total += count;
  largest_count = std::max(largest_count, count);
  longest_word = std::max(longest_word, word.size());
}

void ListFigures::Add(const ListFigures& other) {
  entries += other.entries;
  total += other.total;
  largest_count = std::max(largest_count, other.largest_count);
  longest_word = std::max(longest_word, other.longest_word);
}

std::string ListHead(Format format, bool total) {
  // With a total, the JSON array is a member of one object.
  return format == Format::kJson && total ? "{\"entries\": " : "";
}

std::string ListEnd(Format format, const ListFigures& figures, bool total) {
  std::string out;
  switch (format) {
    case Format::kJson:
      out = figures.entries == 0 ? "[]" : "\n]";
      if (total) {
        AppendTotals(out, figures, ", \"total\": ", ", \"distinct\": ", "}\n");
      } else {
        out.push_back('\n');
      }
      break;
    case Format::kJsonl:
      if (total) AppendTotals(out, figures, "{\"total\": ", ", \"distinct\": ", "}\n");
      break;
    case Format::kCnt:
      // An apostrophe begins a comment line, which count-file readers skip.
      if (total) AppendTotals(out, figures, "' total ", ", distinct ", "\r\n");
      break;
    case Format::kTsv:
      break;
  }
  return out;
}

EntryWriter::EntryWriter(Format format, ByteSink& sink, bool piece, bool total)
    : format_(format),
      sink_(sink),
      piece_(piece),
      total_(total),
      buffer_size_(piece ? kPieceBufferSize : kBufferSize) {
  buffer_.reserve(buffer_size_);
  if (!piece_) buffer_ = ListHead(format_, total_);
}

void EntryWriter::Flush() {
  sink_.Write(buffer_);
  buffer_.clear();
}

void EntryWriter::Add(std::string_view word, uint64_t count) {
  // What stands around an entry's word and count, by format.  A count
  // file's count has its sign: a blank for a positive number.
  struct Frame {
    const char* before;
    const char* between;
    const char* after;
  };
  static constexpr Frame kFrames[] = {
      {"", ", ", "\r\n"},                           // kCnt
      {"", "\t", "\n"},                             // kTsv
      {",\n[\"", "\", ", "]"},                      // kJson (after the first entry)
      {"{\"word\": \"", "\", \"count\": ", "}\n"},  // kJsonl
  };
  static_assert(static_cast<size_t>(Format::kJsonl) + 1 == std::size(kFrames));
  const Frame& frame = kFrames[static_cast<size_t>(format_)];
  const bool json = format_ == Format::kJson || format_ == Format::kJsonl;
  const bool opens_list = format_ == Format::kJson && figures_.entries == 0 && !piece_;
  buffer_.append(opens_list ? "[\n[\"" : frame.before);
  if (json) {
    // In pieces, so that a large word is not held twice.
    for (size_t at = 0; at < word.size(); at += buffer_size_) {
      AppendJsonEscaped(buffer_, word.substr(at, buffer_size_));
      if (buffer_.size() >= buffer_size_) Flush();
    }
  } else if (word.size() >= buffer_size_) {
    // A large word goes out from where it lies, never copied.
    Flush();
    sink_.Write(word);
  } else {
    buffer_.append(word);
  }
  buffer_.append(frame.between);
  AppendCount(buffer_, count);
  buffer_.append(frame.after);
  figures_.Note(word, count);
  if (buffer_.size() >= buffer_size_) Flush();
}

void EntryWriter::Finish() {
  if (!piece_) buffer_.append(ListEnd(format_, figures_, total_));
  Flush();
}

std::string FormatEntries(const std::vector<Entry>& entries, Format format, bool total) {
  std::string text;
  StringSink sink(text);
  EntryWriter writer(format, sink, false, total);
  for (const Entry& e : entries) writer.Add(e.word, e.count);
  writer.Finish();
  return text;
}

std::vector<std::string> LegacyLimitWarnings(const ListFigures& figures) {
  std::vector<std::string> warnings;
  if (figures.entries > kLegacyEntryLimit) {
    warnings.push_back(std::to_string(figures.entries) +
                       " entries: the legacy tools read at most 20001 entries");
  }
  if (figures.largest_count > kLegacyCountLimit) {
    warnings.push_back("a count of " + std::to_string(figures.largest_count) +
                       ": the legacy tools read counts up to 32767");
  }
  if (figures.longest_word >= kLegacyWordLimit) {
    warnings.push_back("a word of " + std::to_string(figures.longest_word) +
                       " bytes: the legacy tools read words of at most 32746 bytes");
  }
  return warnings;
}

std::vector<std::string> LegacyLimitWarnings(const std::vector<Entry>& entries) {
  ListFigures figures;
  for (const Entry& e : entries) figures.Note(e.word, e.count);
  return LegacyLimitWarnings(figures);
}

}  // namespace qm::words
