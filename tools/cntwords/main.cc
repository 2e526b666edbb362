// cntwords: counts the words of texts of any size, in UTF-8, on all cores,
// and adds up partial counts.  Usage: cntwords [OPTION]... [FILE]...

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/optiontable.h"
#include "core/version.h"
#include "files/filesystem.h"
#include "run/process.h"
#include "run/runmain.h"
#include "run/temporaries.h"
#include "tools/cntwords/counter.h"
#include "tools/cntwords/freqsort.h"
#include "tools/cntwords/hostlimits.h"
#include "tools/cntwords/mergeinputs.h"
#include "tools/cntwords/messageerror.h"
#include "tools/cntwords/options.h"
#include "tools/cntwords/output.h"
#include "tools/cntwords/progress.h"
#include "tools/cntwords/resultsink.h"
#include "tools/cntwords/runs.h"
#include "tools/cntwords/usage.h"
#include "tools/cntwords/writeentries.h"

namespace qm::words {
namespace {

void Complain(std::string_view message) {
  std::string line = "cntwords: ";
  line.append(message).push_back('\n');
  WriteAll(STDERR_FILENO, line);
}

std::string DisplayName(const std::string& name) {
  return name == "-" ? "standard input" : name;
}

// Reports the failure `error` of the input `name`.
void ComplainAboutInput(const std::string& name, const MessageError& error) {
  Complain(AboutFile(DisplayName(name), error));
}

// The bytes that the inputs hold, when all are regular files; 0 otherwise.
unsigned long long InputSize(const std::vector<std::string>& inputs) {
  unsigned long long total = 0;
  for (const std::string& name : inputs) {
    struct stat st;
    const int got = name == "-" ? fs::Fstat(STDIN_FILENO, &st) : fs::Stat(name, &st);
    if (got != 0 || !S_ISREG(st.st_mode)) return 0;
    total += static_cast<unsigned long long>(st.st_size);
  }
  return total;
}

// Opens an input; -1 after a complaint.  A standard input that was closed
// at the start (`input_closed`) is not read: the null device in its place
// would pass for an empty text.
int OpenInput(const std::string& name, bool input_closed) {
  if (name == "-" && input_closed) {
    ComplainAboutInput(name, SystemCallError(EBADF));
    return -1;
  }
  if (name == "-") return STDIN_FILENO;
  const int fd = fs::Open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) ComplainAboutInput(name, SystemCallError(errno));
  return fd;
}

void CloseInput(int fd) {
  if (fd != STDIN_FILENO) fs::CloseQuietly(fd);
}

// The memory the counts may take: --memory, or a quarter of what there is.
uint64_t MemoryBudget(const std::optional<MemorySize>& size) {
  if (size && !size->percent) return size->amount;
  uint64_t available = MemoryAvailable();
  if (available == 0) available = uint64_t{4} << 30;  // not known: as a small machine
  return size ? available / 100 * size->amount : available / 4;
}

// The words of every input, counted, in the order asked for; null when an
// input failed.  A file that fails is reported and `status` set, and the
// others are still read, so that each failure is reported.
std::unique_ptr<EntrySource> CountInputs(const Options& options, uint64_t memory,
                                         const std::vector<std::string>& inputs, bool input_closed,
                                         TemporaryFolder& folder, int& status) {
  const unsigned long long size = InputSize(inputs);
  ProgressLine progress(options.progress, size);
  // A small text known in advance takes fewer workers: a chunk's work
  // does not pay for a thread.
  int jobs = options.jobs;
  if (size != 0) {
    const unsigned long long chunks = size / kDefaultChunkSize + 1;
    jobs = static_cast<int>(
        std::min<unsigned long long>(static_cast<unsigned long long>(jobs), chunks));
  }
  Counter counter({.jobs = jobs, .memory = memory}, folder);
  unsigned long long before = 0;
  for (const std::string& name : inputs) {
    const int fd = OpenInput(name, input_closed);
    if (fd < 0) {
      status = kStatusError;
      continue;
    }
    unsigned long long read = 0;
    try {
      counter.CountInput(fd, [&](unsigned long long bytes) {
        read = bytes;
        progress.Update(before + bytes);
      });
    } catch (const MessageError& error) {
      progress.Finish();
      ComplainAboutInput(name, error);
      status = kStatusError;
    }
    before += read;
    CloseInput(fd);
  }
  progress.Finish();
  // A run that failed writes nothing: its count would lack what was not read.
  if (status != kStatusSuccess) return nullptr;
  return counter.Finish(options.order);
}

// Warns of the legacy limits the result goes beyond, and puts it in place.
int CommitResult(const Options& options, const LegacyLimits& limits, ResultSink& sink) {
  if (options.format == Format::kCnt) {
    for (const std::string& warning : LegacyLimitWarnings(limits)) {
      Complain("warning: " + warning);
    }
  }
  if (const std::optional<std::string> failure = sink.Commit()) {
    Complain(*failure);
    return kStatusError;
  }
  return kStatusSuccess;
}

// Counts the words of the inputs and writes the result.
int RunCount(const Options& options, const std::vector<std::string>& inputs, uint64_t memory,
             TemporaryFolder& folder, const ClosedStandardDescriptors& closed, size_t held) {
  int status = kStatusSuccess;
  const std::unique_ptr<EntrySource> source =
      CountInputs(options, memory, inputs, closed.input, folder, status);
  if (status != kStatusSuccess) return status;
  const std::unique_ptr<ResultSink> sink =
      MakeResultSink(options.output, closed.output, held, folder);
  const LegacyLimits limits = WriteEntries(*source, options.format, *sink, options.top,
                                           static_cast<size_t>(options.jobs), held / 2);
  return CommitResult(options, limits, *sink);
}

// Adds up the partial counts of the inputs and writes the result.  The
// inputs are read as the result is written; an input that turns out to be
// out of order makes the result start again.
int RunMerge(const Options& options, const std::vector<std::string>& inputs, uint64_t memory,
             TemporaryFolder& folder, const ClosedStandardDescriptors& closed, size_t held) {
  PartialsMerge merge(inputs, closed.input, memory, folder);
  const std::unique_ptr<ResultSink> sink =
      MakeResultSink(options.output, closed.output, held, folder);
  LegacyLimits limits;
  for (;;) {
    try {
      const std::unique_ptr<EntrySource> merged = merge.Entries();
      std::unique_ptr<EntrySource> by_frequency;
      if (options.order == Order::kFreq) {
        by_frequency = SortedByFrequency(*merged, memory > held ? memory - held : memory, folder,
                                         static_cast<size_t>(options.jobs));
      }
      limits = WriteEntries(by_frequency ? *by_frequency : *merged, options.format, *sink,
                            options.top, static_cast<size_t>(options.jobs), held / 2);
      // Past --top, the rest is still read: each failure is found.
      if (options.top) {
        while (merged->Next()) {
        }
      }
      break;
    } catch (const MergeRestart&) {
      sink->Reset();
    }
  }
  const std::vector<PartialsMerge::Failure> failures = merge.failures();
  for (const PartialsMerge::Failure& failure : failures) {
    ComplainAboutInput(failure.name, failure.error);
  }
  if (!failures.empty()) return kStatusError;
  return CommitResult(options, limits, *sink);
}

int Run(const std::vector<std::string>& args, const ClosedStandardDescriptors& closed) {
  Options options;
  try {
    options = ParseOptions(args);
  } catch (const MessageError& error) {
    Complain(error.reason());
    WriteAll(STDERR_FILENO, "Try 'cntwords --help' for more information.\n");
    return kStatusUsageError;
  }
  if (options.help || options.version) {
    const std::string text = options.help ? UsageText(CntwordsTable()) : VersionText("cntwords");
    if (!closed.output && WriteAll(STDOUT_FILENO, text)) return kStatusSuccess;
    Complain(AboutFile("standard output", SystemCallError(closed.output ? EBADF : errno)));
    return kStatusError;
  }

  if (options.jobs == 0) options.jobs = ProcessorsAvailable();
  const uint64_t memory = MemoryBudget(options.memory);
  TemporaryFolder folder(TemporaryFolder::PathFor(options.temporary_directory, getenv("TMPDIR")));
  // A folder named on the command line is checked at once; TMPDIR and /tmp
  // only when a temporary is needed.
  if (!options.temporary_directory.empty()) folder.Check();
  // The result to standard output waits in memory up to an eighth of the
  // budget (32 MiB at most), beyond that in a temporary.
  const auto held = static_cast<size_t>(std::clamp<uint64_t>(memory / 8, 64 << 10, 32 << 20));
  std::vector<std::string> inputs = options.files;
  if (inputs.empty()) inputs.emplace_back("-");
  return options.merge ? RunMerge(options, inputs, memory, folder, closed, held)
                       : RunCount(options, inputs, memory, folder, closed, held);
}

// Run on the command line `argc`, `argv`, leaving alone the standard
// descriptors that were `closed` at the start.  A failure of a resource
// (memory ran out, a thread could not start, a temporary could not be
// written) ends the run with one line, status kStatusError: the run wrapper
// would report it on standard output, in the legacy tools' words.
int RunReportingFailures(int argc, char** argv, const ClosedStandardDescriptors& closed) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc), closed);
  } catch (const std::bad_alloc&) {
    Complain("memory exhausted");
  } catch (const std::exception& failure) {
    Complain(failure.what());
  }
  return kStatusError;
}

}  // namespace
}  // namespace qm::words

// Not RunMain: cntwords reads its arguments one by one (a name may hold a
// blank), takes --help and --version anywhere on its command line, and
// writes them without the console's line breaking and write-error line.
// Nor its memory reserve, whose report is the legacy tools' line; only the
// standard descriptors, and its signals, so that a write beyond the
// file-size limit fails like a full disk and the temporary of -o FILE is
// removed.
int main(int argc, char** argv) {
  const qm::ClosedStandardDescriptors closed = qm::EnsureStandardDescriptors();
  qm::PrepareSignals();
  return qm::RunToEnd("cntwords",
                      [&] { return qm::words::RunReportingFailures(argc, argv, closed); });
}
