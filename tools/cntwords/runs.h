// Sorted runs: entries written in order to temporary files when a count
// outgrows its memory, and read back to be merged.  Each file is unnamed
// (O_TMPFILE) and read back by its descriptor, so that nothing of it
// outlives the process however it ends; where the file system has no
// unnamed files, a hidden name is given and removed at once, registered
// meanwhile for removal on a signal (run/temporaries.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "files/folder.h"
#include "tools/cntwords/entrysource.h"

namespace qm::words {

// The folder of the temporaries: --temporary-directory, else TMPDIR, else
// /tmp.  Opened at its first use; safe to use from several threads.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(std::string path);

  // Opens the folder now and proves that it takes files.  Raises
  // MessageError ("PATH: reason") when it is missing, no folder, or not
  // writable.
  void Check();

  // A new unnamed file, open for reading and writing; the caller closes it.
  // Raises MessageError as Check does.
  int MakeFile();

  const std::string& path() const { return path_; }

  // The folder named by `option` (empty: none given) or by `tmpdir` (the
  // value of TMPDIR, null or empty: none), else /tmp.
  static std::string PathFor(const std::string& option, const char* tmpdir);

 private:
  int MakeFileLocked();

  std::mutex mutex_;
  std::string path_;
  std::unique_ptr<HeldFolder> folder_;
};

// An entry of a run and where it begins: the marks of a run, one about
// every 64 KiB, let it be read from a mark on, in parts.
struct RunMark {
  uint64_t offset;
  Entry entry;
};

// A run on disk, shared by its copies: its descriptor (closed with the
// last), its entries' number and its marks.
class RunFile {
 public:
  RunFile() = default;
  int fd() const { return data_->fd; }
  uint64_t entries() const { return data_->entries; }
  const std::vector<RunMark>& marks() const { return data_->marks; }

 private:
  friend class RunWriter;
  struct Data {
    ~Data();
    int fd = -1;
    uint64_t entries = 0;
    std::vector<RunMark> marks;
  };
  std::shared_ptr<const Data> data_;
};

// Writes entries, given in order, to a new file of `folder`.
class RunWriter {
 public:
  explicit RunWriter(TemporaryFolder& folder);
  ~RunWriter();
  RunWriter(const RunWriter&) = delete;
  RunWriter& operator=(const RunWriter&) = delete;

  // Raises MessageError for a failed write ("FOLDER: reason").
  void Add(std::string_view word, uint64_t count);
  // Writes out what is held: the run, to be read from its start.
  RunFile Finish();

 private:
  void Flush();
  void WriteOut(std::string_view bytes);

  TemporaryFolder& folder_;
  int fd_;
  std::string buffer_;
  uint64_t entries_ = 0;
  uint64_t written_ = 0;  // bytes out of the buffer
  uint64_t next_mark_ = 0;
  std::vector<RunMark> marks_;
};

// The entries of `run`, whose order is `order`, read at their offsets
// (pread), so that the run may be read again, and in parts on several
// threads (the source splits at the run's marks).
std::unique_ptr<EntrySource> RunEntries(const RunFile& run, const TemporaryFolder& folder,
                                        Order order);

// Writes all of `source` as a run.
RunFile WriteRun(EntrySource& source, TemporaryFolder& folder);

// Merges `runs` of entries in `order` (see MergedEntries) until at most
// `fan_in` are left, the smallest first; the runs merged are closed.
void ReduceRuns(std::vector<RunFile>& runs, Order order, size_t fan_in, TemporaryFolder& folder);

}  // namespace qm::words
