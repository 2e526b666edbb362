// Writing a file whole.  The new content goes to an unnamed file in the
// target's folder (O_TMPFILE; a hidden temporary where the file system has
// no unnamed files), which gets a name and takes the target's place only
// once it is complete and on the disk; the folder is then synchronised.  So
// the target holds either its old content or the whole new one, and a run
// that fails, is interrupted or is killed leaves no partly written file.
//
// Every step is taken relative to the folder found when the name was
// resolved (names.h), never by looking the path up again.  The new file
// keeps the permission bits, the extended attributes and the access
// control list, and where the caller may set them the owner and group, of
// the file it replaces.  A symbolic link is written through, except one the
// kernel's rule for protected links would not follow; in a sticky folder
// that everyone may write, a target that belongs to neither the caller nor
// the folder's owner is refused, as the kernel's rules for protected FIFOs
// and regular files at their strict level would.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "files/attributes.h"
#include "files/fileerrors.h"
#include "files/filesystem.h"
#include "files/names.h"
#include "run/temporaries.h"

namespace qm {

// What a write may replace: any target, or only a regular file (a backup
// never goes into a FIFO or a device).
enum class Targets { kAny, kRegularOnly };

// A file whose rights a new file takes: its status and its extended
// attributes.
struct RightsModel {
  struct stat status {};
  Attributes attributes;
};

// Raises what a write of `name` would be refused for, before a byte is
// written: the error that kept the name from being resolved; kAccessDenied
// for a folder (its cause EISDIR), for a link on the way that may not be
// followed and for a target planted in a shared sticky folder by another
// user (EACCES, as the kernel's own rules for them give), and for a target
// that is no regular file where `targets` takes only one; and the error of
// a target the caller may not write.
void CheckWriteTarget(const ResolvedName& name, Targets targets);

// Writes a file's new content and puts it in the place of its target.  A
// writer destroyed before the new content is in place leaves the target as
// it was and no temporary behind.  Targets that are not regular files are
// written directly: a character device (the null device, a terminal) as it
// is, a FIFO opened without waiting for its reader (none: kAccessDenied).
class ReplacingWriter {
 public:
  // A writer of `name`.  The new file takes the rights of `model` (a copy's
  // source), or else of the file it replaces.  Errors: those of
  // CheckWriteTarget, and the file system's.
  static std::unique_ptr<ReplacingWriter> Create(const ResolvedName& name,
                                                 const RightsModel* model = nullptr,
                                                 Targets targets = Targets::kAny);
  ~ReplacingWriter();
  ReplacingWriter(const ReplacingWriter&) = delete;
  ReplacingWriter& operator=(const ReplacingWriter&) = delete;

  // Adds `bytes` to the new content.  After a failed write every call
  // raises that write's error again.
  void Append(std::string_view bytes) {
    if (failure_ != 0) RaiseError(failure_, failure_cause_);
    if (buffer_.size() + bytes.size() > kWriteBufferSize) Flush();
    if (bytes.size() >= kWriteBufferSize) {
      WriteOut(bytes);
    } else {
      buffer_.append(bytes);
    }
  }

  // Writes out what is held and puts the new content in place:
  // Finish, then Place.
  void Commit();

  // Writes out what is held and synchronises it: the new content is then
  // whole on the disk, not yet in place.
  void Finish();

  // Puts the finished content in the target's place and synchronises the
  // folder.  `just_before`, when given, runs first; the signals that would
  // end the program are held back across both, so that what it does and
  // the replacement happen together.
  void Place(const std::function<void()>& just_before = {});

  // The folder the new content goes to.
  const HeldFolder& folder() const { return *folder_; }

 private:
  static constexpr size_t kWriteBufferSize = 64 * 1024;

  ReplacingWriter();

  void OpenDirectly(const WritePlace& place);
  void OpenTemporary(const WritePlace& place, const RightsModel* model);
  void Flush();
  void WriteOut(std::string_view bytes);
  void CloseWritten();
  // Gives a new file its name directly; false when one of that name is
  // there after all.
  bool NameAsNew();
  // Gives the new content its hidden name, if it has none yet.
  void GiveHiddenName();
  void RenameIntoPlace();
  [[noreturn]] void Fail(int number, int cause = 0);
  // Fails with the error number of the system call failure `error`.
  [[noreturn]] void FailOnSystemError(int error);
  void Abandon();

  int fd_ = -1;
  FolderRef folder_;
  // The folder opened to be synchronised once the new file is in place; -1
  // for a folder that may not be read.
  int sync_fd_ = -1;
  int replaced_fd_ = -1;   // the file replaced, held open (O_PATH) until it is
  std::string entry_;      // the target's entry in the folder
  bool direct_ = false;    // the target itself is written
  bool unnamed_ = false;   // the new content has no name yet
  bool replaces_ = false;  // an entry of the target's name is there
  std::string temporary_;  // the new content's hidden name, while it has one
  int slot_ = -1;          // of a hidden name registered for removal
  std::string buffer_;
  int failure_ = 0;        // the error number of a failed write
  int failure_cause_ = 0;  // and its errno value, 0 when none
};

// A hidden name beside `entry` in `folder`, unique to this process
// (".ENTRY.qmtmp.PID.N", ENTRY cut short so that the name stays short).
// `make` creates it and returns false with errno set when it cannot; a name
// that exists already is passed over.  When `registered`, the name is
// listed for removal on an interrupt before it exists (its slot in `slot`).
// Returns the name, or "" with errno set when `make` failed otherwise; what
// `make` raises passes through, the slot released.
template <typename Make>
std::string MakeTemporary(const HeldFolder& folder, std::string_view entry, bool registered,
                          int& slot, Make make) {
  static unsigned long temporaries_made = 0;
  std::string prefix(1, '.');
  prefix.append(entry.substr(0, 64)).append(".qmtmp.").append(std::to_string(fs::ProcessId()));
  prefix += '.';
  for (;;) {
    std::string name = prefix + std::to_string(++temporaries_made);
    slot = -1;
    if (registered) {
      slot = RegisterTemporary(folder.fd(), name);
      if (slot < 0) RaiseFileError(errno);
    }
    bool made;
    try {
      made = make(name);
    } catch (...) {
      ReleaseTemporary(slot);
      slot = -1;
      throw;
    }
    if (made) return name;
    const int error = errno;
    ReleaseTemporary(slot);
    slot = -1;
    errno = error;
    if (error != EEXIST) return "";
  }
}

}  // namespace qm
