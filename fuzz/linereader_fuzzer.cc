// The line reader and ReadCountEntry over arbitrary bytes, read from a file
// as the programs read theirs.  The lines must be those of a reference
// split (CR LF, CR alone and LF alone each end a line, Ctrl-Z ends the
// data, a line longer than TextLimit is error 15); AtEndOfData must not
// consume anything; every call must consume, so reading ends.  The entries
// must be those the count-file rule gives: comment lines skipped, the word
// before the first comma, the count read from what follows the repeated word
// and comma, error 6 for a count outside 16 bits, error 15 where the word and
// its comma would be longer than a text.
//
// Reading the whole file into a table must give what reading it entry by
// entry gives.
//
// The first byte may put the rest of the input just before the end of the
// first read block (after 64 KiB of long entry lines), so that line ends
// split across blocks are tried too.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/strings.h"
#include "engine/countfile.h"
#include "files/linefiles.h"
#include "fuzz/check.h"

namespace {

constexpr size_t kBlock = 64 * 1024;

const std::string& FilePath() {
  static const std::string path = [] {
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/qm-fuzz-lines-" + std::to_string(getpid());
  }();
  return path;
}

void WriteInput(const std::string& bytes) {
  const int fd = open(FilePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  close(fd);
}

struct ReferenceLines {
  std::vector<std::string> lines;
  bool too_long = false;  // the line after the last one exceeds TextLimit
};

ReferenceLines SplitLines(std::string_view bytes) {
  ReferenceLines result;
  const size_t ctrl_z = bytes.find('\x1a');
  if (ctrl_z != std::string_view::npos) bytes = bytes.substr(0, ctrl_z);
  size_t i = 0;
  while (i < bytes.size()) {
    size_t end = i;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    if (end - i > static_cast<size_t>(qm::TextLimit)) {
      result.too_long = true;
      return result;
    }
    result.lines.emplace_back(bytes.substr(i, end - i));
    if (end == bytes.size()) break;
    i = end + 1;
    if (bytes[end] == '\r' && i < bytes.size() && bytes[i] == '\n') ++i;
  }
  return result;
}

void CheckLines(const ReferenceLines& expected) {
  qm::OpenFile(1, FilePath(), qm::FileMode::Reading);
  std::string line;
  size_t k = 0;
  bool failed = false;
  for (;;) {
    const bool end = qm::AtEndOfData(1);
    FUZZ_CHECK(qm::AtEndOfData(1) == end);  // consumes nothing
    if (end) break;
    FUZZ_CHECK(k <= expected.lines.size());  // every line consumes something
    try {
      qm::ReadLine(1, line);
    } catch (const qm::NumberedError& error) {
      FUZZ_CHECK(error.number() == qm::kTextTooLong && expected.too_long &&
                 k == expected.lines.size());
      failed = true;
      break;
    }
    FUZZ_CHECK(k < expected.lines.size() && line == expected.lines[k]);
    ++k;
  }
  if (!failed) FUZZ_CHECK(!expected.too_long && k == expected.lines.size());
  // Past the end of the data a line is error 62.
  if (!failed) {
    int error = 0;
    try {
      qm::ReadLine(1, line);
    } catch (const qm::NumberedError& e) {
      error = e.number();
    }
    FUZZ_CHECK(error == qm::kInputPastEnd);
  }
  qm::CloseFile(1);
}

void CheckEntries(const ReferenceLines& expected) {
  qm::OpenFile(1, FilePath(), qm::FileMode::Reading);
  std::string word = "stale";
  int16_t count = 99;
  size_t k = 0;
  for (;;) {
    if (qm::AtEndOfData(1)) break;
    FUZZ_CHECK(k <= expected.lines.size());
    bool entry = false;
    int error = 0;
    try {
      entry = qm::ReadCountEntry(1, word, count);
    } catch (const qm::NumberedError& e) {
      error = e.number();
    }
    if (k == expected.lines.size()) {
      FUZZ_CHECK(error == qm::kTextTooLong && expected.too_long);
      break;
    }
    const std::string& line = expected.lines[k++];
    if (!line.empty() && line[0] == '\'') {
      FUZZ_CHECK(!entry && error == 0);
      continue;
    }
    const size_t comma = line.find(',');
    const std::string expected_word = line.substr(0, comma);
    // The word and its comma are a text too: one too long for a line of the
    // text limit without a comma.
    if (expected_word.size() + 1 > static_cast<size_t>(qm::TextLimit)) {
      FUZZ_CHECK(error == qm::kTextTooLong);
      break;
    }
    std::string_view count_text = line;
    if (comma != std::string::npos) {
      const std::string prefix = expected_word + ",";
      while (count_text.substr(0, prefix.size()) == prefix) count_text.remove_prefix(prefix.size());
    }
    const double value = qm::TextToNumber(count_text);
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -32768 && rounded <= 32767)) {
      FUZZ_CHECK(error == qm::kOverflow);
      break;
    }
    FUZZ_CHECK(error == 0 && entry);
    FUZZ_CHECK(word == expected_word && count == static_cast<int16_t>(rounded));
  }
  qm::CloseFile(1);
}

// A whole file read into a table, taking its common lines straight from the
// read block, gives the entries, line marks and error of reading it entry by
// entry.
struct TableRead {
  std::vector<std::pair<std::string, int16_t>> entries;
  int lines = 0;
  int error = 0;
};

TableRead ReadTable(bool whole) {
  TableRead result;
  qm::CountTable table(qm::WordTableBound);
  qm::OpenFile(1, FilePath(), qm::FileMode::Reading);
  try {
    if (whole) {
      qm::ReadCountEntries(1, table, [&] { ++result.lines; });
    } else {
      std::string_view word;
      int16_t count = 0;
      while (!qm::AtEndOfData(1)) {
        ++result.lines;
        if (qm::ReadCountEntry(1, word, count)) table.Add(word, count);
      }
    }
  } catch (const qm::NumberedError& e) {
    result.error = e.number();
  }
  qm::CloseFile(1);
  for (size_t k = 0; k < table.words.size(); ++k) {
    result.entries.emplace_back(table.words[k], table.counts[k]);
  }
  return result;
}

void CheckTable() {
  const TableRead whole = ReadTable(true);
  const TableRead one_by_one = ReadTable(false);
  FUZZ_CHECK(whole.entries == one_by_one.entries && whole.lines == one_by_one.lines &&
             whole.error == one_by_one.error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string bytes;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 0xe0) == 0xe0) {
    // Entry lines up to (data[0] & 0x1f) bytes before the block's end.
    const size_t start = kBlock - (data[0] & 0x1f);
    const std::string line = std::string(8000, 'w') + ", 1234\r\n";
    while (bytes.size() + line.size() <= start) bytes += line;
    bytes.append(start - bytes.size(), 'x');
  }
  bytes.append(rest);
  WriteInput(bytes);
  const ReferenceLines expected = SplitLines(bytes);
  CheckLines(expected);
  CheckEntries(expected);
  CheckTable();
  return 0;
}
