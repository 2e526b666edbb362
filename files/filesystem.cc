// The platform layer under the line files.

#include "files/filesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

namespace {

// --- fault injection ---

// Atomic: calls come from several threads at once (cntwords reads several
// files at once, and writes and reads its sorted runs on several threads).
std::atomic<int> calls_made = 0;
int failing_call = 0;
int failing_error = 0;
std::vector<std::string>* call_record = nullptr;
bool unnamed_files_refused = false;

// Counts one call, named `call` (with `detail` and `more`, the entries it
// takes, for the record); true when this call is the one to fail (errno is
// set).  Nothing is built unless a record is kept.
bool FailThisCall(const char* call, std::string_view detail = {}, std::string_view more = {}) {
  const int call_number = ++calls_made;
  if (call_record != nullptr) {
    std::string& line = call_record->emplace_back(call);
    for (std::string_view part : {detail, more}) {
      if (part.empty()) continue;
      line.reserve(line.size() + 1 + part.size());
      line.push_back(' ');
      line.insert(line.end(), part.begin(), part.end());
    }
  }
  if (call_number != failing_call) return false;
  errno = failing_error;
  return true;
}

}  // namespace

namespace fs {

int Open(const std::string& path, int flags, mode_t mode) {
  if (FailThisCall("Open", path)) return -1;
  int fd;
  do fd = ::open(path.c_str(), flags, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

ssize_t Read(int fd, void* data, size_t size) {
  if (FailThisCall("Read")) return -1;
  ssize_t n;
  do n = ::read(fd, data, size);
  while (n < 0 && errno == EINTR);
  return n;
}

ssize_t ReadAt(int fd, void* data, size_t size, off_t offset) {
  if (FailThisCall("ReadAt")) return -1;
  ssize_t n;
  do n = ::pread(fd, data, size, offset);
  while (n < 0 && errno == EINTR);
  return n;
}

ssize_t Write(int fd, const void* data, size_t size) {
  if (FailThisCall("Write")) return -1;
  ssize_t n;
  do n = ::write(fd, data, size);
  while (n < 0 && errno == EINTR);
  return n;
}

int Close(int fd) {
  if (FailThisCall("Close")) {
    // A failed close still releases the descriptor.
    const int saved_errno = errno;
    ::close(fd);
    errno = saved_errno;
    return -1;
  }
  return ::close(fd);
}

int Fsync(int fd) {
  if (FailThisCall("Fsync")) return -1;
  int result;
  do result = ::fsync(fd);
  while (result != 0 && errno == EINTR);
  // Devices and pipes cannot be synchronised; that is no failure of theirs.
  if (result != 0 && (errno == EINVAL || errno == EROFS)) return 0;
  return result;
}

off_t Seek(int fd, off_t offset, int whence) {
  if (FailThisCall("Seek")) return -1;
  return ::lseek(fd, offset, whence);
}

int Fstat(int fd, struct stat* st) {
  if (FailThisCall("Fstat")) return -1;
  return ::fstat(fd, st);
}

int Fchmod(int fd, mode_t mode) {
  if (FailThisCall("Fchmod")) return -1;
  return ::fchmod(fd, mode);
}

int Fchown(int fd, uid_t owner, gid_t group) {
  if (FailThisCall("Fchown")) return -1;
  return ::fchown(fd, owner, group);
}

int Stat(const std::string& path, struct stat* st) {
  if (FailThisCall("Stat", path)) return -1;
  return ::stat(path.c_str(), st);
}

int Fcntl(int fd, int command, int argument) {
  if (FailThisCall("Fcntl")) return -1;
  return ::fcntl(fd, command, argument);
}

namespace {

// Reads a link's text through `read_link` (readlink or readlinkat), with
// room enough however long the text is.
template <typename ReadInto>
bool ReadLinkText(std::string& target, ReadInto read_link) {
  std::string text(256, '\0');
  for (;;) {
    const ssize_t n = read_link(text.data(), text.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) < text.size()) {
      text.resize(static_cast<size_t>(n));
      target = std::move(text);
      return true;
    }
    // Possibly cut short: read it again with more room.
    text.resize(text.size() * 2);
  }
}

// The path by which the file open as `fd` is reached, whatever kind of
// descriptor it is.
std::string DescriptorPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// What the listing tells of an entry's type, where the file system tells it.
ListedType TypeOf(const dirent& entry) {
  if (entry.d_type == DT_REG) return ListedType::kRegularFile;
  if (entry.d_type == DT_LNK) return ListedType::kLink;
  return entry.d_type == DT_UNKNOWN ? ListedType::kUnknown : ListedType::kOther;
}

}  // namespace

bool ReadLink(const std::string& path, std::string& target) {
  if (FailThisCall("ReadLink", path)) return false;
  return ReadLinkText(
      target, [&](char* data, size_t size) { return ::readlink(path.c_str(), data, size); });
}

int OpenAt(int folder, const std::string& entry, int flags, mode_t mode) {
  if (FailThisCall("OpenAt", entry)) return -1;
  if (unnamed_files_refused && (flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  int fd;
  do fd = ::openat(folder, entry.c_str(), flags, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

int StatAt(int folder, const std::string& entry, struct stat* st, int flags) {
  if (FailThisCall("StatAt", entry)) return -1;
  return ::fstatat(folder, entry.c_str(), st, flags);
}

int AccessAt(int folder, const std::string& entry, int how) {
  if (FailThisCall("AccessAt", entry)) return -1;
  return ::faccessat(folder, entry.c_str(), how, 0);
}

bool ReadLinkAt(int folder, const std::string& entry, std::string& target) {
  if (FailThisCall("ReadLinkAt", entry)) return false;
  return ReadLinkText(target, [&](char* data, size_t size) {
    return ::readlinkat(folder, entry.c_str(), data, size);
  });
}

int LinkAt(int from_folder, const std::string& from, int to_folder, const std::string& to) {
  if (FailThisCall("LinkAt", from, to)) return -1;
  return ::linkat(from_folder, from.c_str(), to_folder, to.c_str(), 0);
}

int LinkDescriptor(int fd, int folder, const std::string& entry) {
  if (FailThisCall("LinkDescriptor", entry)) return -1;
  // Naming a file by its descriptor takes the right to search any folder;
  // /proc/self/fd needs no right beyond the file's own.
  if (::linkat(fd, "", folder, entry.c_str(), AT_EMPTY_PATH) == 0) return 0;
  if (errno != ENOENT && errno != EPERM) return -1;
  return ::linkat(AT_FDCWD, DescriptorPath(fd).c_str(), folder, entry.c_str(), AT_SYMLINK_FOLLOW);
}

int RenameAt(int from_folder, const std::string& from, int to_folder, const std::string& to) {
  if (FailThisCall("RenameAt", from, to)) return -1;
  return ::renameat(from_folder, from.c_str(), to_folder, to.c_str());
}

bool ListFolder(int folder, const std::function<void(std::string_view, ListedType)>& visit) {
  if (FailThisCall("ListFolder")) return false;
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return false;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    visit(entry->d_name, TypeOf(*entry));
  }
  const int read_error = errno;
  ::closedir(dir);
  errno = read_error;
  return read_error == 0;
}

bool ListAttributes(int fd, std::string& names) {
  if (FailThisCall("ListAttributes")) return false;
  const std::string path = DescriptorPath(fd);
  for (;;) {
    const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
    if (size < 0) return false;
    names.assign(static_cast<size_t>(size), '\0');
    const ssize_t n = ::listxattr(path.c_str(), names.data(), names.size());
    if (n >= 0) {
      names.resize(static_cast<size_t>(n));
      return true;
    }
    // The list grew between the two calls: ask again.
    if (errno != ERANGE) return false;
  }
}

bool GetAttribute(int fd, const std::string& name, std::string& value) {
  if (FailThisCall("GetAttribute", name)) return false;
  const std::string path = DescriptorPath(fd);
  for (;;) {
    const ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return false;
    value.assign(static_cast<size_t>(size), '\0');
    const ssize_t n = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (n >= 0) {
      value.resize(static_cast<size_t>(n));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

int SetAttribute(int fd, const std::string& name, std::string_view value) {
  if (FailThisCall("SetAttribute", name)) return -1;
  return ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0);
}

int RemoveAttribute(int fd, const std::string& name) {
  if (FailThisCall("RemoveAttribute", name)) return -1;
  return ::fremovexattr(fd, name.c_str());
}

void CloseQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

void UnlinkAtQuietly(int folder, const std::string& entry) {
  ::unlinkat(folder, entry.c_str(), 0);
}

int HoldQuietly(int folder, const std::string& entry) {
  return ::openat(folder, entry.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

long ProcessId() {
  return static_cast<long>(::getpid());
}

uid_t UserId() {
  return ::geteuid();
}

int WriteStandardOutput(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;  // nothing more fits
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

void WriteStandardError(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(STDERR_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

bool StandardOutputIsTerminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

int TerminalWidth() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace fs

namespace testing {

void FailFileSystemCall(int k, int error_number) {
  calls_made = 0;
  failing_call = k;
  failing_error = error_number;
}

int FileSystemCallCount() {
  return calls_made;
}

void RecordFileSystemCalls(std::vector<std::string>* record) {
  call_record = record;
}

void RefuseUnnamedFiles(bool refuse) {
  unnamed_files_refused = refuse;
}

}  // namespace testing

}  // namespace qm
