// The console: printed output that goes to standard output.
//
// Output is held in the program and written out when the buffer fills, at
// FlushConsole, and after every line when standard output is a terminal.
// On a terminal the console has the terminal's width, and an item that does
// not fit the rest of a line but would fit an empty one starts a new line;
// elsewhere lines are never broken.  The first failure to write standard
// output raises ConsoleWriteError; from then on the console drops its output.
#pragma once

#include <exception>
#include <string_view>

namespace qm {

// Standard output could not be written (a full disk, a failing device): the
// program ends with one line on standard error, "PROGRAM: write error: " and
// the reason, and status kStatusError.  A closed pipe is not one of these: it
// ends the program by SIGPIPE.
class ConsoleWriteError : public std::exception {
 public:
  explicit ConsoleWriteError(int system_error) : system_error_(system_error) {}
  int system_error() const { return system_error_; }
  const char* what() const noexcept override { return "write error"; }

 private:
  int system_error_;
};

}  // namespace qm

namespace qm::console {

// Writes one item (a printed text, or a printed number with its blank).
void WriteItem(std::string_view item);
// CR LF.
void EndLine();
void Flush();

// Standard output was closed when the program started, and the null device
// stands in its place: the first write fails as a failed write of standard
// output does (ConsoleWriteError, EBADF), and nothing goes out after it.
// Allocates nothing.
void MarkOutputClosed();

// Someone who shows the console's lines elsewhere as well (the window of
// quillmere): told of each line as it ends, without its line end and whole
// even where a terminal breaks it.  What goes to standard output is the same
// with or without one.
class Observer {
 public:
  virtual void ConsoleLine(std::string_view line) = 0;

 protected:
  ~Observer() = default;
};

// The observer from now on; null for none.  It must stay alive until it is
// replaced.
void SetObserver(Observer* observer);

}  // namespace qm::console

namespace qm::testing {

// Gives the console `width` columns (0: unlimited); a negative width goes
// back to the width of standard output.
void SetConsoleWidth(int width);

}  // namespace qm::testing
