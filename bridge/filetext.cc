#include "bridge/filetext.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qm {

bool ReadFileText(const std::string& path, std::string& text) {
  text.clear();
  int fd;
  do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) {
      text.append(chunk, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    errno = error;
    return n == 0;
  }
}

}  // namespace qm
