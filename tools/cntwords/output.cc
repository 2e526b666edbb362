#include "tools/cntwords/output.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "tools/cntwords/parallel.h"

namespace qm::words {

namespace {

// The legacy tables hold 20001 entries, counts are 16-bit, and a line of a
// count file holds at most 32750 characters: the word, "," and the count.
constexpr size_t kLegacyEntryLimit = 20001;
constexpr uint64_t kLegacyCountLimit = 32767;
constexpr size_t kLegacyWordLimit = 32747;

constexpr size_t kBufferSize = size_t{1} << 20;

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
    : format_(format), sink_(sink), piece_(piece) {
  buffer_.reserve(kBufferSize);
}

void EntryWriter::Flush() {
  sink_.Write(buffer_);
  buffer_.clear();
}

void EntryWriter::Add(std::string_view word, uint64_t count) {
  if (format_ == Format::kJson) {
    buffer_.append(first_ && !piece_ ? "[\n[\"" : ",\n[\"");
    // In pieces, so that a large word is not held twice.
    for (size_t at = 0; at < word.size(); at += kBufferSize) {
      AppendJsonEscaped(buffer_, word.substr(at, kBufferSize));
      if (buffer_.size() >= kBufferSize) Flush();
    }
    buffer_.append("\", ");
  } else if (word.size() >= kBufferSize) {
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
  if (buffer_.size() >= kBufferSize) Flush();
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

namespace {

LegacyLimits WriteInOrder(EntrySource& source, EntryWriter& writer, std::optional<uint64_t> top) {
  LegacyLimits limits;
  while ((!top || limits.entries < *top) && source.Next()) {
    writer.Add(source.word(), source.count());
    limits.Note(source.word(), source.count());
  }
  writer.Finish();
  return limits;
}

// Parts formatted `threads` at a time, each into memory of its own, then
// written in order: a wave holds about an eighth of the list.
LegacyLimits WriteInParts(EntrySource& source, Format format, ByteSink& sink, size_t threads) {
  std::vector<std::unique_ptr<EntrySource>> parts = source.SplitAt(source.Samples(8 * threads - 1));
  LegacyLimits limits;
  bool any = false;  // an entry written: a JSON part's comma stays
  for (size_t wave = 0; wave < parts.size(); wave += threads) {
    const size_t n = std::min(threads, parts.size() - wave);
    std::vector<std::string> texts(n);
    std::vector<LegacyLimits> noted(n);
    RunParallel(n, [&](size_t i) {
      StringSink text(texts[i]);
      EntryWriter writer(format, text, true);
      noted[i] = WriteInOrder(*parts[wave + i], writer, std::nullopt);
      parts[wave + i].reset();
    });
    for (size_t i = 0; i < n; ++i) {
      limits.Add(noted[i]);
      if (texts[i].empty()) continue;
      if (format == Format::kJson && !any) texts[i][0] = '[';  // "[\n[" begins the list
      any = true;
      sink.Write(texts[i]);
      texts[i] = std::string();
    }
  }
  if (format == Format::kJson) sink.Write(any ? "\n]\n" : "[]\n");
  return limits;
}

}  // namespace

LegacyLimits WriteEntries(EntrySource& source, Format format, ByteSink& sink,
                          std::optional<uint64_t> top, size_t threads) {
  if (!top && threads > 1 && source.CanSplit()) return WriteInParts(source, format, sink, threads);
  EntryWriter writer(format, sink);
  return WriteInOrder(source, writer, top);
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
