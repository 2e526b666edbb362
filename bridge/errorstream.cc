#include "bridge/errorstream.h"

#include <unistd.h>

#include <cerrno>
#include <streambuf>

namespace qm {

namespace {

// Standard error without a buffer, as the library's own error stream is:
// every piece goes out as it is written.
class StandardErrorBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }

  std::streamsize xsputn(const char* data, std::streamsize size) override {
    std::streamsize written = 0;
    while (written < size) {
      const ssize_t n = ::write(STDERR_FILENO, data + written, static_cast<size_t>(size - written));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      written += n;
    }
    return written;
  }
};

}  // namespace

std::ostream& ErrorStream::stream() const {
  if (out_ != nullptr) return *out_;
  static StandardErrorBuffer buffer;
  static std::ostream standard_error(&buffer);
  return standard_error;
}

}  // namespace qm
