// Where the bridge kit tells the user what went wrong, one line at a time: a
// stream the caller gives (a test's), or the program's standard error.
//
// The standard error stream is made when the first line is written to it.
// Making any stream sets up the library's locale, which costs a run from a
// script about a tenth of a millisecond of its start; a run with nothing to
// report never pays it.
#pragma once

#include <ostream>

namespace qm {

class ErrorStream {
 public:
  // The program's standard error.
  ErrorStream() = default;
  // `out`, which must outlive every copy.  Not explicit: any stream serves
  // where an ErrorStream is asked for.
  ErrorStream(std::ostream& out) : out_(&out) {}

  std::ostream& stream() const;

  template <typename T>
  std::ostream& operator<<(const T& value) const {
    return stream() << value;
  }
  void flush() const { stream().flush(); }

 private:
  std::ostream* out_ = nullptr;  // null: standard error
};

}  // namespace qm
