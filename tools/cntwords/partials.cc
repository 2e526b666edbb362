#include "tools/cntwords/partials.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <vector>

#include "files/filesystem.h"
#include "tools/cntwords/utf8.h"

namespace qm::words {

bool AddPartialLine(std::string_view line, WordCounts& counts, std::string& reason) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const size_t tab = line.find('\t');
  if (tab == std::string_view::npos) {
    reason = "no tab between word and count";
    return false;
  }
  const std::string_view word = line.substr(0, tab);
  const std::string_view digits = line.substr(tab + 1);
  if (word.empty()) {
    reason = "an empty word";
    return false;
  }
  for (char c : word) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      reason = "a control character in the word";
      return false;
    }
  }
  const auto* w = reinterpret_cast<const unsigned char*>(word.data());
  if (!IsValidUtf8(w, w + word.size())) {
    reason = "a word that is not valid UTF-8";
    return false;
  }
  uint64_t n = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, n);
  if (digits.empty() || digits[0] < '0' || digits[0] > '9' || stop != end ||
      error == std::errc::result_out_of_range || n == 0) {
    reason = error == std::errc::result_out_of_range ? "a count beyond 64 bits"
                                                     : "a count that is not a number from 1 up";
    return false;
  }
  if (!AddCount(counts, word, n)) {
    reason = "a sum of counts beyond 64 bits";
    return false;
  }
  return true;
}

void AddPartialCounts(int fd, WordCounts& counts) {
  constexpr size_t kBlock = size_t{1} << 20;
  std::vector<char> block(kBlock);
  size_t held = 0;  // bytes of an unfinished line at the block's start
  unsigned long long line_number = 0;
  std::string reason;
  for (;;) {
    if (held == block.size()) block.resize(block.size() * 2);  // a long line
    const ssize_t n = fs::Read(fd, block.data() + held, block.size() - held);
    if (n < 0) throw SystemCallError(errno);
    const size_t size = held + static_cast<size_t>(n);
    size_t start = 0;
    for (;;) {
      const void* lf = std::memchr(block.data() + start, '\n', size - start);
      if (lf == nullptr) break;
      const size_t end = static_cast<size_t>(static_cast<const char*>(lf) - block.data());
      ++line_number;
      if (!AddPartialLine(std::string_view(block.data() + start, end - start), counts, reason)) {
        throw MessageError(reason, line_number);
      }
      start = end + 1;
    }
    if (n == 0) {
      if (start < size) {
        ++line_number;
        if (!AddPartialLine(std::string_view(block.data() + start, size - start), counts, reason)) {
          throw MessageError(reason, line_number);
        }
      }
      return;
    }
    std::memmove(block.data(), block.data() + start, size - start);
    held = size - start;
  }
}

}  // namespace qm::words
