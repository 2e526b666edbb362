// A folder held open by its descriptor.
//
// The steps that follow the lookup of a name (opening the file, making a
// temporary beside it, renaming the temporary into its place, synchronising
// the folder) are taken relative to the folder's descriptor, so its path is
// never looked up again: a folder or link swapped in meanwhile cannot
// redirect them.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>

namespace qm {

class HeldFolder {
 public:
  // Takes over `fd`, a descriptor of a folder (O_PATH will do), or AT_FDCWD
  // for the current folder, which is never closed.
  explicit HeldFolder(int fd) : fd_(fd) {}
  ~HeldFolder();
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;

  int fd() const { return fd_; }

 private:
  int fd_;
};

// Shared by every name resolved in the folder; closed with the last.
using FolderRef = std::shared_ptr<const HeldFolder>;

// The current folder, as the process has it.
FolderRef CurrentFolder();

// The status of `folder` itself.  Raises the file system's error.
struct stat FolderStatus(const HeldFolder& folder);

// Writes `folder`'s entries to the disk, so that a file renamed into it
// keeps its name after a power cut.  A folder that may not be read (a
// folder one may only write to and search) cannot be opened to be
// synchronised and is left as it is; other failures raise their errors.
void SyncFolder(const HeldFolder& folder);

// Whether `a` and `b` are one folder.
bool SameFolder(const HeldFolder& a, const HeldFolder& b);

}  // namespace qm
