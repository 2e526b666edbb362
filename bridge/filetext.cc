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
  constexpr size_t kChunk = 4096;
  for (;;) {
    const size_t old_size = text.size();
    text.resize(old_size + kChunk);
    const ssize_t n = ::read(fd, text.data() + old_size, kChunk);
    text.resize(old_size + (n > 0 ? static_cast<size_t>(n) : 0));
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    errno = error;
    return n == 0;
  }
}

}  // namespace qm
