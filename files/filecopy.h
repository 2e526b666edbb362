// Whole files copied or hard-linked, each replacing its target whole (see
// replacingwriter.h), as a backup is kept.  A backup goes only into a
// regular file: an existing target of another kind is kAccessDenied.
#pragma once

#include <string>
#include <string_view>

#include "files/names.h"

namespace qm {

// Copies `from` to `to` byte for byte, replacing `to` whole; does nothing when
// both names reach the same file.  The copy takes the permission bits, the
// extended attributes and the access control list of `from` and, where the
// caller may set them, its owner and group.  Only a regular file is copied:
// anything else is error kAccessDenied, before a byte is written.  Raises
// the errors of OpenFile.
void CopyFile(const ResolvedName& from, const ResolvedName& to);
void CopyFile(std::string_view from, std::string_view to);

// Whether `to` can be made a hard link to `from` that stands for a copy once
// `from` is replaced by a new file: `from` is a regular file with no other
// hard link, not reached through a symbolic link, and on the file system of
// `to`'s folder.  Raises what resolving either name kept.
bool Linkable(const ResolvedName& from, const ResolvedName& to);

// A backup to be made a hard link to its source, as Linkable says it may:
// the source's data are synchronised when it is prepared (once the source
// is replaced they are the backup's alone), and the link takes the backup's
// place, whole, when it is made.  No descriptor is held in between.
class BackupLink {
 public:
  BackupLink() = default;
  ~BackupLink();
  BackupLink(const BackupLink&) = delete;
  BackupLink& operator=(const BackupLink&) = delete;

  // False where the link cannot be made (the caller copies instead).
  // Raises the errors of CheckWriteTarget and the file system's.
  bool Prepare(const ResolvedName& from, const ResolvedName& to);

  // Makes `to` the hard link, without synchronising its folder (the caller
  // does, after the steps that go with it).  False, with nothing changed,
  // where the link cannot be made after all, or the source is no longer
  // the file prepared.
  bool Make();

 private:
  // Links the source under `entry` of the target's folder; false where it
  // cannot be (errno set), or the name linked is another file (errno EXDEV,
  // so the caller copies).  Raises the failure of the look at the link.
  bool LinkAs(const std::string& entry);

  WritePlace source_;
  WritePlace target_;
  bool already_ = false;  // `to` is the source's hard link already
  // The backup replaced, held open (where a descriptor is to be had) until
  // this is destroyed, after the steps that must be quick.
  int held_ = -1;
};

// Makes `to` a hard link to `from` (a BackupLink prepared and made) and
// synchronises `to`'s folder; false where it cannot.
bool LinkFile(const ResolvedName& from, const ResolvedName& to);
bool LinkFile(std::string_view from, std::string_view to);

// Replaces `name` by a copy of its own bytes, with its rights, so that no
// other hard link shares its data any longer.
void UnshareFile(std::string_view name);

}  // namespace qm
