// File names as the file system reaches them.
//
// A name is resolved against the directories without regard to letter case:
// each entry is the one of exactly that name, otherwise the first in byte
// order of the names that differ from it in the case of a to z only.  "\"
// separates directories as well as "/".  A name is refused, never cut
// (a cut name would reach another file): an empty one, one holding "*",
// "?" or a NUL, one with an entry longer than 255 bytes and one longer than
// 4095 bytes as a whole are error kBadFileName.
//
// A name is resolved once, folder by folder from descriptors (folder.h),
// and the ResolvedName passed on: every later step on it (opening, writing,
// replacing) is taken relative to the folders found then, and no path is
// looked up again.  The symbolic links on the way are followed one by one;
// those on the way to a file written are held to the kernel's rule for
// protected links (a link in a sticky folder that everyone may write is
// followed only when it belongs to the caller or to the folder's owner), so
// that a link planted by another user cannot make a program replace a file
// of the planter's choosing.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "files/folder.h"

namespace qm {

// Where a write of a name goes: a link keeps linking, so the file it
// reaches is replaced; a new file, or a link to nothing (which the new file
// replaces), is made under the name's own entry.
struct WritePlace {
  FolderRef folder;       // held open
  std::string entry;      // the entry in it that the write replaces or makes
  bool exists = false;    // whether an entry of that name is there
  struct stat status {};  // of the entry itself (a link not followed)
  // A link on the way that may not be followed to write: writing the name
  // is kAccessDenied.
  bool refused = false;
  // `entry` is a link of /proc/PID/fd that reaches an open pipe, socket or
  // device by no path ("pipe:[1234]"): it is opened through the link, and
  // `status` is of what it reaches.
  bool through_link = false;
};

// A name as the file system reaches it.
struct ResolvedName {
  std::string directory;  // "" for the current directory
  std::string entry;      // the existing entry's name, or the name as given
  std::string path;       // directory and entry
  bool exists = false;
  struct stat status {};  // of the file the name reaches, links followed
  // The error that kept the name from being resolved, 0 when it was; the
  // first operation that needs the file raises it.
  int error = 0;
  int error_cause = 0;  // the errno value behind it, 0 when none
  FolderRef folder;     // the folder that holds `entry`, held open
  WritePlace write;
};

// Resolves `name`.  A failure (kBadFileName, kPathNotFound for a missing
// directory, the errors of the file system) is kept in the result, not
// raised.
ResolvedName ResolveName(std::string_view name);

// Raises the error that kept `name` from being resolved, if any.
void RaiseUnresolved(const ResolvedName& name);

// True when both names reach one existing file.  A bad name, or one through
// a missing directory, reaches no file; other failures of the file system
// are raised.
bool SameFile(const ResolvedName& a, const ResolvedName& b);
bool SameFile(std::string_view a, std::string_view b);

// The path of the regular file (or link to one) `entry` of `directory` ("" is
// the current directory), found as names are resolved but for the kind of
// entry: the exact name when it is such a file, otherwise the first in byte
// order of the names that differ from it in the case of a to z only and are
// such files.  Empty when there is none; nothing is raised, as a directory
// that is missing or cannot be listed, or an entry that cannot be reached,
// holds no file to find.  A file listed as regular is taken without a further
// look, so one in a directory that may be listed but not searched is found.
std::string FindRegularFile(const std::string& directory, std::string_view entry);

}  // namespace qm
