// Writing a file whole: the new content goes to a temporary beside the
// target and is renamed over it when it is committed, so the file holds
// either its old content or the whole new one, and a run that fails leaves
// no partly written file.  The new file keeps the permission bits, and where
// the caller may set them the owner and group, of the file it replaces.  A
// symbolic link is written through, except one the kernel's rule for
// protected links would not follow.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/paths.h"
#include "files/fileerrors.h"
#include "files/filesystem.h"
#include "files/names.h"
#include "run/temporaries.h"

namespace qm {

// Writes a file's new content to a temporary beside it and renames the
// temporary over the file when committed.  A writer destroyed before its
// commit removes its temporary.  Targets that are not regular files
// (devices, pipes) are written directly.
class ReplacingWriter {
 public:
  // A writer of `name`.  The new file takes the permission bits and owner of
  // `model` (a copy's source), or else of the file it replaces.  Errors: the
  // one that kept the name from being resolved, kAccessDenied for a
  // directory or a link that may not be followed, and the file system's.
  static std::unique_ptr<ReplacingWriter> Create(const ResolvedName& name,
                                                 const struct stat* model = nullptr);
  ~ReplacingWriter() { Abandon(); }
  ReplacingWriter(const ReplacingWriter&) = delete;
  ReplacingWriter& operator=(const ReplacingWriter&) = delete;

  // Adds `bytes` to the new content.  After a failed write every call
  // raises that write's error again.
  void Append(std::string_view bytes) {
    if (failure_ != 0) RaiseError(failure_);
    if (buffer_.size() + bytes.size() > kWriteBufferSize) Flush();
    if (bytes.size() >= kWriteBufferSize) {
      WriteOut(bytes);
    } else {
      buffer_.append(bytes);
    }
  }

  // Writes out what is held, then puts the new content in place.
  void Commit();

 private:
  static constexpr size_t kWriteBufferSize = 64 * 1024;

  ReplacingWriter();

  void Flush();
  void WriteOut(std::string_view bytes);
  [[noreturn]] void Fail(int number);
  void Abandon();

  int fd_ = -1;
  int slot_ = -1;          // of the temporary, while it exists
  std::string temporary_;  // "" when the target is written directly
  std::string target_;
  std::string buffer_;
  int failure_ = 0;  // the error number of a failed write
};

// The path a write of `name` replaces: a link keeps linking, so the file it
// reaches is replaced; a new file (or a link to nothing, which the new file
// replaces) is made under its own name, in its directory's real place.
// kAccessDenied for a link that may not be followed.
std::string WriteTarget(const ResolvedName& name);

// A temporary beside `target`: a hidden name unique to this process, listed
// for removal on an interrupt before it exists.  `make` creates it under the
// name given and returns false with errno set when it cannot; a name that
// exists already is passed over.  The temporary's slot, or -1 with errno set
// when `make` failed otherwise.
struct Temporary {
  std::string path;
  int slot = -1;
};
template <typename Make>
Temporary MakeTemporary(const std::string& target, Make make) {
  static unsigned long temporaries_made = 0;
  const std::string_view entry = EntryOf(target);
  std::string hidden(1, '.');
  hidden.append(entry.substr(0, 64)).append(".qmtmp.").append(std::to_string(fs::ProcessId()));
  hidden += '.';
  const std::string prefix = JoinPath(DirectoryOf(target), hidden);
  for (;;) {
    Temporary temporary{prefix + std::to_string(++temporaries_made), -1};
    temporary.slot = RegisterTemporary(temporary.path);
    if (temporary.slot < 0) RaiseFileError(errno);
    if (make(temporary.path)) return temporary;
    const int error = errno;
    ReleaseTemporary(temporary.slot);
    errno = error;
    if (error != EEXIST) return Temporary{};
  }
}

}  // namespace qm
