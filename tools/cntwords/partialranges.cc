#include "tools/cntwords/partialranges.h"

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/filesystem.h"
#include "tools/cntwords/messageerror.h"

namespace qm::words {

namespace {

constexpr size_t kProbe = 4096;

// Reads up to kProbe bytes at `at` into `block`; their number.
size_t ReadProbe(int fd, uint64_t size, uint64_t at, char* block) {
  const ssize_t n =
      fs::ReadAt(fd, block, static_cast<size_t>(std::min<uint64_t>(kProbe, size - at)),
                 static_cast<off_t>(at));
  if (n < 0) throw SystemCallError(errno);
  return static_cast<size_t>(n);
}

}  // namespace

bool LineFrom(int fd, uint64_t size, uint64_t offset, uint64_t& start, std::string& word) {
  char block[kProbe];
  uint64_t at = offset;
  size_t held = 0;
  size_t used = 0;  // of the block, taken
  if (offset > 0) {
    // The line end at offset - 1 or after it.
    at = offset - 1;
    for (;;) {
      if (at >= size) return false;
      held = ReadProbe(fd, size, at, block);
      if (held == 0) return false;
      const void* lf = std::memchr(block, '\n', held);
      if (lf != nullptr) {
        used = static_cast<size_t>(static_cast<const char*>(lf) - block) + 1;
        break;
      }
      at += held;
    }
  }
  start = at + used;
  if (start >= size) return false;
  word.clear();
  for (;;) {
    if (used == held) {
      at += held;
      if (at >= size) return true;
      held = ReadProbe(fd, size, at, block);
      used = 0;
      if (held == 0) return true;
    }
    const char* from = block + used;
    const char* end = std::find_if(from, static_cast<const char*>(block + held),
                                   [](char c) { return c == '\t' || c == '\n'; });
    word.append(from, static_cast<size_t>(end - from));
    if (end != block + held) return true;
    used = held;
  }
}

uint64_t FirstLineFrom(int fd, uint64_t size, std::string_view bound) {
  // The word of the first line from an offset on grows with the offset:
  // the least offset whose word is not before `bound` begins the line.
  uint64_t low = 0;
  uint64_t high = size;
  uint64_t start;
  std::string word;
  while (low < high) {
    const uint64_t mid = low + (high - low) / 2;
    if (LineFrom(fd, size, mid, start, word) && word < bound) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return LineFrom(fd, size, low, start, word) ? start : size;
}

std::vector<std::string> SampleWords(int fd, uint64_t size, size_t n) {
  std::vector<std::string> words;
  uint64_t start;
  std::string word;
  for (size_t i = 1; i <= n; ++i) {
    if (LineFrom(fd, size, size / (n + 1) * i, start, word)) words.push_back(word);
  }
  return words;
}

}  // namespace qm::words
