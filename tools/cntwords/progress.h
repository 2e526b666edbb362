// The progress line on standard error: bytes done, rate, and time left when
// the size of the input is known.
#pragma once

#include <chrono>
#include <string>

#include "tools/cntwords/options.h"

namespace qm::words {

// The line's text for `done` of `total` bytes (total 0: not known) after
// `seconds`.
std::string ProgressText(unsigned long long done, unsigned long long total, double seconds);

class ProgressLine {
 public:
  // In kAuto mode the line is shown when standard error is a terminal and
  // the input is larger than 64 MiB: `total` says so at once, an input of
  // unknown size (total 0) once that much has been read.
  ProgressLine(ProgressMode mode, unsigned long long total);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // `done` bytes of all inputs have been read; redraws the line a few times
  // a second at most.  On a terminal, a signal that ends the program
  // removes the line too.
  void Update(unsigned long long done);
  // Removes the line (on a terminal) or ends it with the last figure read.
  void Finish();

 private:
  void Draw(unsigned long long done, std::chrono::steady_clock::time_point now);

  ProgressMode mode_;
  bool shown_ = false;
  bool terminal_;
  unsigned long long total_;
  unsigned long long done_ = 0;  // the last figure read
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace qm::words
