/*
 * Reads a whole file into a string in chunks of 4096 bytes.
 */
#include "bridge/filetext.h"

#include <fcntl.h>

#include <cerrno>

#include "files/filesystem.h"

namespace qm {

bool ReadFileText(const std::string& path, std::string& text) {
  text.clear();
  const int fd = fs::Open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char chunk[4096];
  ssize_t n;
  while ((n = fs::Read(fd, chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(n));
  // Kept across the close, which may change errno before the caller reads it.
  const int error = errno;
  fs::CloseQuietly(fd);
  errno = error;
  return n == 0;
}

}  // namespace qm
