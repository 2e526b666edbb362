// The one failure of cntwords' procedures.  Where the legacy tools carry an
// error number (core/errors.h) and print the line their handler gives it,
// cntwords reports in words on standard error, as GNU programs do:
// "cntwords: NAME: REASON" for a file that could not be read or written,
// "cntwords: NAME:LINE: REASON" for a line of partial counts that is none,
// "cntwords: REASON" for a command line it cannot follow.  The procedure
// that fails knows the reason and the line; the caller that knows the file
// adds its name when it reports the failure.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace qm::words {

class MessageError : public std::exception {
 public:
  // `line` counts from 1; 0 for a failure that is no line's.
  explicit MessageError(std::string reason, unsigned long long line = 0);
  const std::string& reason() const { return reason_; }
  unsigned long long line() const { return line_; }
  const char* what() const noexcept override { return reason_.c_str(); }

 private:
  std::string reason_;
  unsigned long long line_;
};

// The failure of a system call that set `error` (an errno value), in the
// system's words for it.
MessageError SystemCallError(int error);

// The failure of the numbered file writer (files/linefiles.h) with the
// error `number` of the catalogue: in the system's words for `cause`, the
// errno value behind it, when there is one (the file layer's numbers join
// several reasons: a folder named as the file, a denied access); otherwise
// in cntwords' words for the number.
MessageError WriterError(int number, int cause = 0);

// What follows "cntwords: " in the report of `error` about the file `name`:
// "NAME: REASON", or "NAME:LINE: REASON" for a line's failure.
std::string AboutFile(std::string_view name, const MessageError& error);

}  // namespace qm::words
