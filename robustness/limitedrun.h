// Running a built program under resource limits, and measuring it.
#pragma once

#include <string>
#include <vector>

namespace qm::testing {

struct Limits {
  long file_size = -1;        // RLIMIT_FSIZE in bytes (SIGXFSZ ignored); -1: none
  int free_descriptors = -1;  // descriptors left beside 0, 1 and 2; -1: no limit
};

struct LimitedRun {
  int status = -1;     // exit status, or -signal
  std::string out;     // standard output
  long peak_kib = 0;   // peak resident memory of the program
  double seconds = 0;  // wall-clock time of the run
};

// Runs `program` with `args` in `folder` under `limits`, standard input empty.
LimitedRun RunLimited(const std::string& program, const std::vector<std::string>& args,
                      const std::string& folder, const Limits& limits);

}  // namespace qm::testing
