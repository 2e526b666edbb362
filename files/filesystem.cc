// The platform layer under the line files.

#include "files/filesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qm {

namespace {

// --- fault injection ---

int calls_made = 0;
int failing_call = 0;
int failing_error = 0;

// Counts one call; true when this call is the one to fail (errno is set).
bool FailThisCall() {
  ++calls_made;
  if (calls_made != failing_call) return false;
  errno = failing_error;
  return true;
}

}  // namespace

namespace fs {

int Open(const std::string& path, int flags, mode_t mode) {
  if (FailThisCall()) return -1;
  int fd;
  do fd = ::open(path.c_str(), flags, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

ssize_t Read(int fd, void* data, size_t size) {
  if (FailThisCall()) return -1;
  ssize_t n;
  do n = ::read(fd, data, size);
  while (n < 0 && errno == EINTR);
  return n;
}

ssize_t Write(int fd, const void* data, size_t size) {
  if (FailThisCall()) return -1;
  ssize_t n;
  do n = ::write(fd, data, size);
  while (n < 0 && errno == EINTR);
  return n;
}

int Close(int fd) {
  if (FailThisCall()) {
    // A failed close still releases the descriptor.
    const int saved_errno = errno;
    ::close(fd);
    errno = saved_errno;
    return -1;
  }
  return ::close(fd);
}

int Fsync(int fd) {
  if (FailThisCall()) return -1;
  int result;
  do result = ::fsync(fd);
  while (result != 0 && errno == EINTR);
  // Devices and pipes cannot be synchronised; that is no failure of theirs.
  if (result != 0 && (errno == EINVAL || errno == EROFS)) return 0;
  return result;
}

int Fstat(int fd, struct stat* st) {
  if (FailThisCall()) return -1;
  return ::fstat(fd, st);
}

int Fchmod(int fd, mode_t mode) {
  if (FailThisCall()) return -1;
  return ::fchmod(fd, mode);
}

int Fchown(int fd, uid_t owner, gid_t group) {
  if (FailThisCall()) return -1;
  return ::fchown(fd, owner, group);
}

int Stat(const std::string& path, struct stat* st) {
  if (FailThisCall()) return -1;
  return ::stat(path.c_str(), st);
}

int Lstat(const std::string& path, struct stat* st) {
  if (FailThisCall()) return -1;
  return ::lstat(path.c_str(), st);
}

int Access(const std::string& path, int how) {
  if (FailThisCall()) return -1;
  return ::access(path.c_str(), how);
}

bool ReadLink(const std::string& path, std::string& target) {
  if (FailThisCall()) return false;
  std::string text(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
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

int Link(const std::string& from, const std::string& to) {
  if (FailThisCall()) return -1;
  return ::link(from.c_str(), to.c_str());
}

int Rename(const std::string& from, const std::string& to) {
  if (FailThisCall()) return -1;
  return ::rename(from.c_str(), to.c_str());
}

int Unlink(const std::string& path) {
  if (FailThisCall()) return -1;
  return ::unlink(path.c_str());
}

namespace {

// What the listing tells of an entry's type, where the file system tells it.
ListedType TypeOf(const dirent& entry) {
  if (entry.d_type == DT_REG) return ListedType::kRegularFile;
  if (entry.d_type == DT_LNK) return ListedType::kLink;
  return entry.d_type == DT_UNKNOWN ? ListedType::kUnknown : ListedType::kOther;
}

}  // namespace

bool ListDirectory(const std::string& path,
                   const std::function<void(std::string_view, ListedType)>& visit) {
  if (FailThisCall()) return false;
  DIR* dir = ::opendir(path.empty() ? "." : path.c_str());
  if (dir == nullptr) return false;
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

void CloseQuietly(int fd) {
  if (fd >= 0) ::close(fd);
}

void UnlinkQuietly(const std::string& path) {
  ::unlink(path.c_str());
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

}  // namespace testing

}  // namespace qm
