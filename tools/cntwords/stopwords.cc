/*
 * Turns the bytes of a word list into a set of upper-cased words and tests words against that set.
 * A descriptor is read to its end before parsing starts, so a line split across two reads needs no
 * special care. The test compares bytes and folds no case, so the word passed to it must be
 * upper-cased already.
 */
#include "tools/cntwords/stopwords.h"

#include <cerrno>
#include <utility>

#include "files/filesystem.h"
#include "tools/cntwords/utf8.h"
#include "tools/cntwords/wordchars.h"

namespace qm::words {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view WithoutBlanksAround(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

}  // namespace

StopWords ParseStopWords(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  StopWords stop_words;
  unsigned long long line_number = 0;
  while (!text.empty()) {
    const size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    // Without an LF, lf is npos and npos + 1 would wrap to 0: the text would not shrink and the
    // loop would not end.
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    ++line_number;
    // Done before the blanks are cut: CR is not one of them, so in "a \r" it would shield the
    // space.
    if (line.ends_with('\r')) line.remove_suffix(1);
    const std::string_view word = WithoutBlanksAround(line);
    const auto* bytes = reinterpret_cast<const unsigned char*>(word.data());
    // Checked first because AppendUpperCase copies invalid bytes through without an error.
    if (!IsValidUtf8(bytes, bytes + word.size())) {
      throw MessageError("a word that is not valid UTF-8", line_number);
    }
    if (word.empty()) continue;
    std::string upper;
    AppendUpperCase(word, upper);
    stop_words.insert(std::move(upper));
  }
  return stop_words;
}

StopWords ReadStopWords(int fd) {
  std::string text;
  char block[1 << 16];
  for (;;) {
    const ssize_t n = fs::Read(fd, block, sizeof block);
    if (n < 0) throw SystemCallError(errno);
    if (n == 0) return ParseStopWords(text);
    text.append(block, static_cast<size_t>(n));
  }
}

bool HoldsStopWord(std::string_view word, const StopWords& stop_words) {
  if (stop_words.empty()) return false;
  // "CAT OF SAT" tests CAT, then OF.
  for (;;) {
    const size_t blank = word.find(' ');
    const std::string_view first = word.substr(0, blank);
    // The library's own view type (not std::string_view in Debian's build)
    // looks up without a copy of the key.
    if (stop_words.contains(absl::string_view(first.data(), first.size()))) return true;
    if (blank == std::string_view::npos) return false;
    word.remove_prefix(blank + 1);
  }
}

}  // namespace qm::words
