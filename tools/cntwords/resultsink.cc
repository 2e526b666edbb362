/*
 * Collects the result and lets it out at Commit, through one of two sinks that MakeResultSink
 * chooses between. FileResult writes by way of the numbered file 1; StandardOutputResult keeps
 * pieces in memory and moves them to a temporary file once they outgrow its limit. In both, a
 * failed write is stored, the writes after it do nothing, and Commit returns the report. Reset
 * clears the failure along with the bytes, so that the result can be written afresh.
 */
#include "tools/cntwords/resultsink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "core/errors.h"
#include "files/filesystem.h"
#include "files/linefiles.h"
#include "tools/cntwords/messageerror.h"

namespace qm::words {

namespace {

std::string AboutStandardOutput(int error) {
  return AboutFile("standard output", SystemCallError(error));
}

// -o FILE: the numbered file 1, replaced at the end.
class FileResult : public ResultSink {
 public:
  explicit FileResult(std::string name) : name_(std::move(name)) { Open(); }
  ~FileResult() override {
    if (!committed_) CloseAllFiles();  // its temporary goes; FILE keeps what it held
  }

  void Write(std::string_view bytes) override {
    if (failure_ != 0) return;
    try {
      PrintText(1, bytes);
    } catch (const NumberedError& error) {
      Fail(error);
    }
  }

  std::optional<std::string> Commit() override {
    // Closing can fail as a write can; its error is stored by the catch and falls through to the
    // same report. Both ways out set committed_, so that the destructor does not close the files
    // once more.
    if (failure_ == 0) {
      try {
        CloseFile(1);
        committed_ = true;
        return {};
      } catch (const NumberedError& error) {
        Fail(error);
      }
    }
    CloseAllFiles();
    committed_ = true;
    return AboutFile(name_, WriterError(failure_, cause_));
  }

  void Reset() override {
    CloseAllFiles();
    failure_ = 0;
    cause_ = 0;
    // Opened last, after the old failure is cleared, because opening may store a new one.
    Open();
  }

 private:
  void Open() {
    try {
      OpenFile(1, name_, FileMode::Writing);
    } catch (const NumberedError& error) {
      Fail(error);
    }
  }

  void Fail(const NumberedError& error) {
    failure_ = error.number();
    cause_ = error.cause();
  }

  std::string name_;
  int failure_ = 0;  // the writer's error number
  int cause_ = 0;    // and the errno behind it, when known
  bool committed_ = false;
};

// Standard output, written at the end.
class StandardOutputResult : public ResultSink {
 public:
  StandardOutputResult(bool closed, size_t held_in_memory, TemporaryFolder& folder)
      : closed_(closed), held_in_memory_(held_in_memory), folder_(folder) {}
  ~StandardOutputResult() override { DropFile(); }

  void Write(std::string_view bytes) override {
    if (failure_ || bytes.empty()) return;
    // With a limit of 100 bytes and 90 held, a piece of 20 goes over: the file then takes the 90
    // and the 20, in that order.
    if (file_ < 0 && held_bytes_ + bytes.size() > held_in_memory_) MoveToFile();
    if (file_ < 0) {
      // Pieces as they come: nothing held is ever copied again.
      held_.emplace_back(bytes);
      held_bytes_ += bytes.size();
      return;
    }
    // Pieces are held here only on the write that moved to the file; on later ones the list is
    // empty.
    for (const std::string& piece : held_) WriteToFile(piece);
    DropHeld();
    WriteToFile(bytes);
  }

  std::optional<std::string> Commit() override {
    if (failure_) return failure_;
    // Comes before any output, so a closed standard output is a failure even when the result is
    // empty.
    if (closed_) return AboutStandardOutput(EBADF);
    if (file_ >= 0) return CopyFileOut();
    for (const std::string& piece : held_) {
      if (!WriteAll(STDOUT_FILENO, piece)) return AboutStandardOutput(errno);
    }
    return {};
  }

  void Reset() override {
    DropFile();
    DropHeld();
    failure_.reset();
  }

 private:
  // A temporary for what goes beyond memory; where none can be had, all is
  // held in memory, as it was before there was a limit.
  void MoveToFile() {
    try {
      file_ = folder_.MakeFile();
    } catch (const MessageError&) {
      // No size is above this limit, so the folder is not tried again for every further piece.
      // Reset leaves it so.
      held_in_memory_ = SIZE_MAX;
    }
  }

  void WriteToFile(std::string_view bytes) {
    if (failure_ || bytes.empty()) return;
    if (!WriteAll(file_, bytes)) failure_ = AboutFile(folder_.path(), SystemCallError(errno));
  }

  std::optional<std::string> CopyFileOut() {
    // The writes left the file's offset at its end.
    if (fs::Seek(file_, 0, SEEK_SET) != 0) return AboutFile(folder_.path(), SystemCallError(errno));
    std::vector<char> block(size_t{1} << 20);
    for (;;) {
      const ssize_t n = fs::Read(file_, block.data(), block.size());
      if (n < 0) return AboutFile(folder_.path(), SystemCallError(errno));
      if (n == 0) return {};
      if (!WriteAll(STDOUT_FILENO, std::string_view(block.data(), static_cast<size_t>(n)))) {
        return AboutStandardOutput(errno);
      }
    }
  }

  void DropHeld() {
    held_ = {};
    held_bytes_ = 0;
  }

  void DropFile() {
    if (file_ >= 0) fs::CloseQuietly(file_);
    file_ = -1;
  }

  bool closed_;
  size_t held_in_memory_;
  TemporaryFolder& folder_;
  std::vector<std::string> held_;
  size_t held_bytes_ = 0;
  int file_ = -1;
  std::optional<std::string> failure_;
};

}  // namespace

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = fs::Write(fd, text.data(), text.size());
    if (n < 0) return false;
    if (n == 0) {
      // A write of 0 bytes sets no errno, and trying again could go on for ever; callers build
      // their report from errno, so it is given a value here.
      errno = ENOSPC;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::unique_ptr<ResultSink> MakeResultSink(const std::optional<std::string>& output,
                                           bool output_closed, size_t held_in_memory,
                                           TemporaryFolder& folder) {
  if (output) return std::make_unique<FileResult>(*output);
  return std::make_unique<StandardOutputResult>(output_closed, held_in_memory, folder);
}

}  // namespace qm::words
