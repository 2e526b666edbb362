#include "tools/cntwords/output.h"

#include <algorithm>
#include <charconv>

namespace qm::words {

namespace {

// The legacy tables hold 20001 entries, counts are 16-bit, and a line of a
// count file holds at most 32750 characters: the word, "," and the count.
constexpr size_t kLegacyEntryLimit = 20001;
constexpr uint64_t kLegacyCountLimit = 32767;
constexpr size_t kLegacyWordLimit = 32747;

// What a writer holds before it writes: the whole list's writer, and a
// piece's, of which one a thread runs at once.
constexpr size_t kBufferSize = size_t{1} << 20;
constexpr size_t kPieceBufferSize = size_t{128} << 10;

void AppendCount(std::string& out, uint64_t count) {
  char digits[24];
  const auto [end, ignored] = std::to_chars(digits, digits + sizeof digits, count);
  out.append(digits, end);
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

EntryWriter::EntryWriter(Format format, ByteSink& sink, bool piece)
    : format_(format),
      sink_(sink),
      piece_(piece),
      buffer_size_(piece ? kPieceBufferSize : kBufferSize) {
  buffer_.reserve(buffer_size_);
}

void EntryWriter::Flush() {
  sink_.Write(buffer_);
  buffer_.clear();
}

void EntryWriter::Add(std::string_view word, uint64_t count) {
  if (format_ == Format::kJson) {
    buffer_.append(first_ && !piece_ ? "[\n[\"" : ",\n[\"");
    // In pieces, so that a large word is not held twice.
    for (size_t at = 0; at < word.size(); at += buffer_size_) {
      AppendJsonEscaped(buffer_, word.substr(at, buffer_size_));
      if (buffer_.size() >= buffer_size_) Flush();
    }
    buffer_.append("\", ");
  } else if (word.size() >= buffer_size_) {
    // A large word goes out from where it lies, never copied.
    Flush();
    sink_.Write(word);
  } else {
    buffer_.append(word);
  }
  first_ = false;
  if (format_ != Format::kJson) {
    // A count file's count has its sign: a blank for a positive number.
    buffer_.append(format_ == Format::kCnt ? ", " : "\t");
  }
  AppendCount(buffer_, count);
  buffer_.append(format_ == Format::kJson ? "]" : format_ == Format::kCnt ? "\r\n" : "\n");
  if (buffer_.size() >= buffer_size_) Flush();
}

void EntryWriter::Finish() {
  if (format_ == Format::kJson && !piece_) buffer_.append(first_ ? "[]\n" : "\n]\n");
  Flush();
}

std::string FormatEntries(const std::vector<Entry>& entries, Format format) {
  std::string text;
  StringSink sink(text);
  EntryWriter writer(format, sink);
  for (const Entry& e : entries) writer.Add(e.word, e.count);
  writer.Finish();
  return text;
}

void LegacyLimits::Note(std::string_view word, uint64_t count) {
  ++entries;
  largest_count = std::max(largest_count, count);
  longest_word = std::max(longest_word, word.size());
}

void LegacyLimits::Add(const LegacyLimits& other) {
  entries += other.entries;
  largest_count = std::max(largest_count, other.largest_count);
  longest_word = std::max(longest_word, other.longest_word);
}

std::vector<std::string> LegacyLimitWarnings(const LegacyLimits& limits) {
  std::vector<std::string> warnings;
  if (limits.entries > kLegacyEntryLimit) {
    warnings.push_back(std::to_string(limits.entries) +
                       " entries: the legacy tools read at most 20001 entries");
  }
  if (limits.largest_count > kLegacyCountLimit) {
    warnings.push_back("a count of " + std::to_string(limits.largest_count) +
                       ": the legacy tools read counts up to 32767");
  }
  if (limits.longest_word >= kLegacyWordLimit) {
    warnings.push_back("a word of " + std::to_string(limits.longest_word) +
                       " bytes: the legacy tools read words of at most 32746 bytes");
  }
  return warnings;
}

std::vector<std::string> LegacyLimitWarnings(const std::vector<Entry>& entries) {
  LegacyLimits limits;
  for (const Entry& e : entries) limits.Note(e.word, e.count);
  return LegacyLimitWarnings(limits);
}

}  // namespace qm::words
