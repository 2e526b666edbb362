/*
 * Keeps sorted entries in temporary files, called runs, and reads them back whole or in ranges.
 * RunWriter stores an entry as the word's size, the word and its count, both numbers in LEB128,
 * and notes a mark (offset and entry) every so often. Finish hands the descriptor and the marks to
 * a RunFile, whose copies share them. RunSource reads with offsets of its own, so many sources can
 * use one descriptor, and the marks let it sample a run or start near a bound. ReduceRuns merges
 * runs into new ones until few enough are left to be read together.
 */
#include "tools/cntwords/runs.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "core/errors.h"
#include "files/filesystem.h"
#include "files/replacingwriter.h"
#include "run/temporaries.h"
#include "tools/cntwords/messageerror.h"

namespace qm::words {

namespace {

constexpr size_t kBufferSize = size_t{256} << 10;
// Marks lie at least this many bytes apart, measured from the offset of the last one.
constexpr uint64_t kMarkStep = uint64_t{64} << 10;
constexpr size_t kLongestMarked = 4096;

MessageError FolderError(const std::string& path, int error) {
  return MessageError(AboutFile(path, SystemCallError(error)));
}

// Writes seven bits a byte, the lowest first, with the top bit set on all bytes but the last: 300
// becomes 0xAC 0x02.
void AppendNumber(std::string& out, uint64_t n) {
  while (n >= 0x80) {
    out.push_back(static_cast<char>(n | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<char>(n));
}

// Reads a LEB128 number of `data` from `at`; false when it does not end
// before `end`.
bool ReadNumber(const char* data, size_t end, size_t& at, uint64_t& n) {
  n = 0;
  // Shifts from 0 to 63 allow ten bytes, as many as a 64-bit number can take. `at` moves even when
  // the number turns out incomplete, so callers pass a copy of their position.
  for (unsigned shift = 0; at < end && shift < 64; shift += 7) {
    const auto b = static_cast<unsigned char>(data[at++]);
    n |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (b < 0x80) return true;
  }
  return false;
}

// The entries of a run from the offset `begin` on, those before `low` left
// out and those from `high` on too (either may be absent).
class RunSource : public EntrySource {
 public:
  RunSource(const RunFile& run, std::string path, Order order, uint64_t begin, const Entry* low,
            const Entry* high, size_t buffer_size)
      : run_(run),
        path_(std::move(path)),
        order_(order),
        offset_(begin),
        low_(low != nullptr ? std::optional<Entry>(*low) : std::nullopt),
        high_(high != nullptr ? std::optional<Entry>(*high) : std::nullopt),
        buffer_size_(buffer_size) {}

  bool Next() override {
    while (Read()) {
      // The range is half open: an entry equal to `low` is given, one equal to `high` is not. As
      // the run is sorted, the first entry at `high` or after it ends the range.
      if (low_ && Before(order_, word_, count_, low_->word, low_->count)) continue;
      if (high_ && !Before(order_, word_, count_, high_->word, high_->count)) return false;
      return true;
    }
    return false;
  }
  std::string_view word() const override { return word_; }
  uint64_t count() const override { return count_; }

  // Reading moves offset_ on, so a source can be split only before its first Next and only when it
  // covers the whole run.
  bool CanSplit() const override { return offset_ == 0 && !low_ && !high_; }
  uint64_t SizeHint() const override { return run_.entries(); }
  std::vector<Entry> Samples(size_t n) const override {
    const std::vector<RunMark>& marks = run_.marks();
    std::vector<Entry> samples;
    const size_t taken = std::min(n, marks.size());
    // Spreads the picks over all marks: of 10 marks, 4 samples are those at 0, 2, 5 and 7. Without
    // marks the loop does not run, and nothing is divided by zero.
    for (size_t i = 0; i < taken; ++i) samples.push_back(marks[marks.size() * i / taken].entry);
    return samples;
  }
  std::vector<std::unique_ptr<EntrySource>> SplitAt(const std::vector<Entry>& bounds) override {
    std::vector<std::unique_ptr<EntrySource>> parts;
    // Two bounds D and M give three parts: before D, from D up to M, and from M on. The pointers
    // into `bounds` need to last only for the constructor, which copies the entries.
    for (size_t k = 0; k <= bounds.size(); ++k) {
      const Entry* low = k > 0 ? &bounds[k - 1] : nullptr;
      const Entry* high = k < bounds.size() ? &bounds[k] : nullptr;
      parts.push_back(std::make_unique<RunSource>(run_, path_, order_, BeginFor(low), low, high,
                                                  kPartBufferSize));
    }
    return parts;
  }

 private:
  // A part reads less at a time: many are read at once.
  static constexpr size_t kPartBufferSize = size_t{32} << 10;

  // The offset of the last mark before `low`: no entry before it is needed.
  uint64_t BeginFor(const Entry* low) const {
    if (low == nullptr) return 0;
    uint64_t begin = 0;
    // With marks A at 0, F at 65600 and P at 131300, a part from K begins at 65600, and Next skips
    // the entries from F up to K. A mark equal to `low` is not used, so the part begins at the one
    // before it.
    for (const RunMark& mark : run_.marks()) {
      if (!Before(order_, mark.entry.word, mark.entry.count, low->word, low->count)) break;
      begin = mark.offset;
    }
    return begin;
  }

  // The next entry of the run, whatever its range; false at the run's end.
  bool Read() {
    for (;;) {
      // start_ moves only when the whole entry has been decoded; one cut off by the end of the
      // buffer is decoded again from its size after Fill.
      size_t at = start_;
      uint64_t size;
      uint64_t count;
      if (ReadNumber(buffer_.data(), held_, at, size) && held_ - at >= size) {
        const size_t word_at = at;
        at += static_cast<size_t>(size);
        if (ReadNumber(buffer_.data(), held_, at, count)) {
          word_ = std::string_view(buffer_.data() + word_at, static_cast<size_t>(size));
          count_ = count;
          start_ = at;
          return true;
        }
      }
      if (!Fill(size)) return false;
    }
  }

  // Reads on, with room for an entry of a word of `size` bytes; false at
  // the end of the run.
  bool Fill(uint64_t size) {
    if (buffer_.empty()) buffer_.resize(buffer_size_);
    std::memmove(buffer_.data(), buffer_.data() + start_, held_ - start_);
    held_ -= start_;
    start_ = 0;
    // The buffer grows only when a single unfinished entry fills it. Going by the word's size then
    // makes room at once, with 32 bytes over for the two numbers; `size` may be a partial value if
    // its own bytes were cut off, and doubling still makes progress.
    if (held_ == buffer_.size()) buffer_.resize(std::max(2 * buffer_.size(), size + 32));
    const ssize_t n = fs::ReadAt(run_.fd(), buffer_.data() + held_, buffer_.size() - held_,
                                 static_cast<off_t>(offset_));
    if (n < 0) throw FolderError(path_, errno);
    if (n == 0) {
      if (held_ != 0) throw FolderError(path_, EIO);  // a run cut short
      return false;
    }
    held_ += static_cast<size_t>(n);
    offset_ += static_cast<uint64_t>(n);
    return true;
  }

  // A copy, which keeps the descriptor open for as long as this source or a part split from it
  // lives.
  RunFile run_;
  std::string path_;
  Order order_;
  uint64_t offset_;  // of the next read
  std::optional<Entry> low_;
  std::optional<Entry> high_;
  size_t buffer_size_;
  std::vector<char> buffer_;
  size_t start_ = 0;  // of the next entry
  size_t held_ = 0;
  // Points into buffer_, so it holds only until the next call of Next, which may move or
  // reallocate the bytes.
  std::string_view word_;
  uint64_t count_ = 0;
};

}  // namespace

TemporaryFolder::TemporaryFolder(std::string path) : path_(std::move(path)) {}

std::string TemporaryFolder::PathFor(const std::string& option, const char* tmpdir) {
  if (!option.empty()) return option;
  if (tmpdir != nullptr && *tmpdir != '\0') return tmpdir;
  return "/tmp";
}

void TemporaryFolder::Check() {
  // Making a file and closing it shows whether the folder can be used; failure raises the same
  // MessageError as a later MakeFile.
  fs::CloseQuietly(MakeFile());
}

int TemporaryFolder::MakeFile() {
  std::lock_guard lock(mutex_);
  return MakeFileLocked();
}

int TemporaryFolder::MakeFileLocked() {
  // The folder is opened once and kept, so later files are made in the same folder even if its
  // path comes to name another. The caller holds mutex_, which guards this first opening.
  if (!folder_) {
    const int fd = fs::Open(path_, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw FolderError(path_, errno);
    folder_ = std::make_unique<HeldFolder>(fd);
  }
  int fd = fs::OpenAt(folder_->fd(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // These are the errors by which a kernel or file system without O_TMPFILE refuses it; others,
  // such as a lack of permission, would meet a named file too.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) throw FolderError(path_, errno);
  // No unnamed files here: a hidden name, removed as soon as the file is
  // open.
  int slot = -1;
  std::string name;
  try {
    name = MakeTemporary(*folder_, "cntwords", true, slot, [&](const std::string& entry) {
      fd = fs::OpenAt(folder_->fd(), entry, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      return fd >= 0;
    });
  } catch (const NumberedError&) {
    throw FolderError(path_, EMFILE);  // no slot left to register the name
  }
  // Saved at once, since the unlink and the release below may change errno.
  const int error = errno;
  if (!name.empty()) fs::UnlinkAtQuietly(folder_->fd(), name);
  ReleaseTemporary(slot);
  if (name.empty()) throw FolderError(path_, error);
  return fd;
}

RunFile::Data::~Data() {
  if (fd >= 0) fs::CloseQuietly(fd);
}

RunWriter::RunWriter(TemporaryFolder& folder) : folder_(folder), fd_(folder.MakeFile()) {
  try {
    buffer_.reserve(kBufferSize);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the descriptor must
    // be closed here.
    fs::CloseQuietly(fd_);
    throw;
  }
}

RunWriter::~RunWriter() {
  if (fd_ >= 0) fs::CloseQuietly(fd_);
}

void RunWriter::WriteOut(std::string_view bytes) {
  // Counted before the bytes go out; Add relies on written_ plus the buffered bytes being the
  // offset of the next entry.
  written_ += bytes.size();
  while (!bytes.empty()) {
    const ssize_t n = fs::Write(fd_, bytes.data(), bytes.size());
    if (n < 0) throw FolderError(folder_.path(), errno);
    if (n == 0) throw FolderError(folder_.path(), ENOSPC);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void RunWriter::Flush() {
  WriteOut(buffer_);
  buffer_.clear();
}

void RunWriter::Add(std::string_view word, uint64_t count) {
  ++entries_;
  const uint64_t offset = written_ + buffer_.size();
  // A long word marks nothing: a mark holds its word.
  if (offset >= next_mark_ && word.size() <= kLongestMarked) {
    marks_.push_back({offset, {std::string(word), count}});
    // After a mark at 70000 the next falls on the first entry from 135536 on. A word too long to
    // mark leaves next_mark_ as it is, so the next short enough word is marked instead.
    next_mark_ = offset + kMarkStep;
  }
  if (word.size() >= kBufferSize) {
    // A large word goes out from where it lies, never copied.
    AppendNumber(buffer_, word.size());
    // The size must reach the file before the word that bypasses the buffer; the count stays
    // buffered and goes out with what follows.
    Flush();
    WriteOut(word);
    AppendNumber(buffer_, count);
    return;
  }
  // Two LEB128 numbers take at most 20 bytes, ten each.
  if (buffer_.size() + word.size() + 20 > kBufferSize) Flush();
  AppendNumber(buffer_, word.size());
  buffer_.append(word);
  AppendNumber(buffer_, count);
}

RunFile RunWriter::Finish() {
  Flush();
  auto data = std::make_shared<RunFile::Data>();
  // The descriptor changes owner here: the writer's destructor then finds -1, and the last copy of
  // the RunFile closes it.
  data->fd = std::exchange(fd_, -1);
  data->entries = entries_;
  data->marks = std::move(marks_);
  RunFile run;
  run.data_ = std::move(data);
  return run;
}

std::unique_ptr<EntrySource> RunEntries(const RunFile& run, const TemporaryFolder& folder,
                                        Order order) {
  return std::make_unique<RunSource>(run, folder.path(), order, 0, nullptr, nullptr, kBufferSize);
}

RunFile WriteRun(EntrySource& source, TemporaryFolder& folder) {
  RunWriter writer(folder);
  while (source.Next()) writer.Add(source.word(), source.count());
  return writer.Finish();
}

void ReduceRuns(std::vector<RunFile>& runs, Order order, size_t fan_in, TemporaryFolder& folder) {
  // With a fan-in of 1, a step would replace one run by one run and the loop would never end.
  fan_in = std::max<size_t>(fan_in, 2);
  while (runs.size() > fan_in) {
    // Merging m runs leaves m - 1 fewer.
    const size_t m = std::min(fan_in, runs.size() - fan_in + 1);
    // The largest runs come first, so the m taken from the end are the smallest and the fewest
    // entries are rewritten. Callers must not count on the order of `runs` afterwards.
    std::sort(runs.begin(), runs.end(),
              [](const RunFile& a, const RunFile& b) { return a.entries() > b.entries(); });
    std::vector<std::unique_ptr<EntrySource>> sources;
    for (size_t i = runs.size() - m; i < runs.size(); ++i) {
      sources.push_back(RunEntries(runs[i], folder, order));
    }
    RunFile merged = WriteRun(*MergedEntries(std::move(sources), order), folder);
    // The sources are dropped only after the merged run is complete, so the folder needs room for
    // both for a while.
    runs.resize(runs.size() - m);
    runs.push_back(std::move(merged));
  }
}

}  // namespace qm::words
