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
#include <functional>
#include <memory>
#include <mutex>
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
#include "tools/cntwords/chunks.h"
#include "tools/cntwords/counter.h"
#include "tools/cntwords/decoding.h"
#include "tools/cntwords/filters.h"
#include "tools/cntwords/freqsort.h"
#include "tools/cntwords/hostlimits.h"
#include "tools/cntwords/mergeinputs.h"
#include "tools/cntwords/messageerror.h"
#include "tools/cntwords/options.h"
#include "tools/cntwords/ordered.h"
#include "tools/cntwords/output.h"
#include "tools/cntwords/progress.h"
#include "tools/cntwords/resultsink.h"
#include "tools/cntwords/runs.h"
#include "tools/cntwords/stopwords.h"
#include "tools/cntwords/usage.h"
#include "tools/cntwords/writeentries.h"

namespace qm::words {
namespace {

// Builds the whole line first, so that prefix, message and line end go out together. The result of
// WriteAll is dropped, as there is nowhere left to report a failure of standard error.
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

// The status of the input `name` into `st`; 0, or -1 with errno set.
int StatInput(const std::string& name, struct stat& st) {
  return name == "-" ? fs::Fstat(STDIN_FILENO, &st) : fs::Stat(name, &st);
}

// The bytes that the inputs hold, when all are regular files; 0 otherwise.
unsigned long long InputSize(const std::vector<std::string>& inputs) {
  unsigned long long total = 0;
  for (const std::string& name : inputs) {
    struct stat st;
    if (StatInput(name, st) != 0 || !S_ISREG(st.st_mode)) return 0;
    total += static_cast<unsigned long long>(st.st_size);
  }
  return total;
}

// How many inputs are read at once: one, unless there are several, `jobs`
// is more than one, and each input is a regular file (or one that cannot
// be opened), standard input among them once at most.  Two readers of one
// pipe, or of one open file, would cut each other's words.
size_t ReadersAtOnce(const std::vector<std::string>& inputs, int jobs) {
  if (inputs.size() < 2 || jobs < 2) return 1;
  if (std::count(inputs.begin(), inputs.end(), "-") > 1) return 1;
  for (const std::string& name : inputs) {
    struct stat st;
    if (StatInput(name, st) == 0 && !S_ISREG(st.st_mode)) return 1;
  }
  return std::min(inputs.size(), static_cast<size_t>(jobs));
}

// Opens an input; raises MessageError.  A standard input that was closed
// at the start (`input_closed`) is not read: the null device in its place
// would pass for an empty text.
int OpenText(const std::string& name, bool input_closed) {
  if (name == "-" && input_closed) throw SystemCallError(EBADF);
  if (name == "-") return STDIN_FILENO;
  const int fd = fs::Open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw SystemCallError(errno);
  return fd;
}

// Opens an input; -1 after a complaint.
int OpenInput(const std::string& name, bool input_closed) {
  try {
    return OpenText(name, input_closed);
  } catch (const MessageError& error) {
    ComplainAboutInput(name, error);
    return -1;
  }
}

void CloseInput(int fd) {
  // Standard input stays open. Were descriptor 0 closed, a later open could be given that number,
  // and the file would then be taken for standard input here.
  if (fd != STDIN_FILENO) fs::CloseQuietly(fd);
}

// What counting one input came to.
struct Counted {
  bool opened = false;
  std::optional<MessageError> failure;
  std::string encoding;                // the one it was read in
  unsigned long long undecodable = 0;  // its bytes that were no text in it
};

// Counts the words of the input `name` with `counter`, read as `decoding`
// says; `read` is told the bytes of its file read so far.
Counted CountText(Counter& counter, const std::string& name, const Decoding& decoding,
                  bool input_closed, const std::function<void(unsigned long long)>& read) {
  Counted counted;
  int fd = -1;
  try {
    fd = OpenText(name, input_closed);
    counted.opened = true;
    TextSource text(fd, decoding);
    ChunkReader reader(text, kDefaultChunkSize, counter.chunk_end());
    counter.CountChunks(reader, read);
    counted.encoding = text.encoding();
    counted.undecodable = reader.invalid_utf8() + text.undecodable_bytes();
  } catch (const MessageError& error) {
    counted.failure = error;
  }
  if (counted.opened) CloseInput(fd);
  return counted;
}

// "3 bytes are not UTF-8 (counted as separators)".
std::string UndecodableText(unsigned long long bytes, const std::string& encoding) {
  return bytes == 1
             ? "1 byte is not " + encoding + " (counted as a separator)"
             : std::to_string(bytes) + " bytes are not " + encoding + " (counted as separators)";
}

// Reports what counting the input `name` came to: its failure, which sets
// `status`, or a warning of the bytes that were no text.
void ReportCounted(const std::string& name, const Counted& counted, ProgressLine& progress,
                   int& status) {
  if (counted.failure) {
    if (counted.opened) progress.Finish();
    ComplainAboutInput(name, *counted.failure);
    status = kStatusError;
  } else if (counted.undecodable > 0) {
    progress.Finish();
    Complain(DisplayName(name) +
             ": warning: " + UndecodableText(counted.undecodable, counted.encoding));
  }
}

// The memory the counts may take: --memory, or a quarter of what there is.
uint64_t MemoryBudget(const std::optional<MemorySize>& size) {
  if (size && !size->percent) return size->amount;
  uint64_t available = MemoryAvailable();
  if (available == 0) available = uint64_t{4} << 30;  // not known: as a small machine
  return size ? available / 100 * size->amount : available / 4;
}

// The words of every input, counted, in the order asked for; null when an
// input failed.  Several inputs are read at once where ReadersAtOnce
// allows, and each is reported in the order of the inputs; a file that
// fails is reported and `status` set, and the others are still read, so
// that each failure is reported.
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
  Counter counter(
      {.jobs = jobs, .memory = memory, .rule = options.rule, .ngrams = options.ngrams.value_or(1)},
      folder);
  const size_t readers = ReadersAtOnce(inputs, jobs);
  // The readers share the jobs: inputs read at once are their own threads.
  const Decoding decoding{options.encoding, std::max(1, jobs / static_cast<int>(readers))};
  std::mutex mutex;  // the progress line, standard error, and the bytes read in all
  unsigned long long read_in_all = 0;
  std::vector<Counted> counted(inputs.size());
  RunInOrder(
      inputs.size(), readers,
      [&](size_t i) {
        unsigned long long read = 0;
        counted[i] =
            CountText(counter, inputs[i], decoding, input_closed, [&](unsigned long long bytes) {
              std::lock_guard lock(mutex);
              read_in_all += bytes - read;
              read = bytes;
              progress.Update(read_in_all);
            });
      },
      [&](size_t i) {
        std::lock_guard lock(mutex);
        ReportCounted(inputs[i], counted[i], progress, status);
      });
  progress.Finish();
  // A run that failed writes nothing: its count would lack what was not read.
  if (status != kStatusSuccess) return nullptr;
  return counter.Finish(options.order);
}

// The entries of `source` that --min-count and --stop-words keep: `source`
// itself when neither is given, else a filter over it kept in `filter`.
EntrySource& Kept(EntrySource& source, const Options& options, const StopWords& stop_words,
                  std::unique_ptr<EntrySource>& filter) {
  if (!options.min_count && stop_words.empty()) return source;
  filter = FilteredEntries(source, options.min_count.value_or(1), stop_words);
  return *filter;
}

// Reads the stop words of the file `name` into `stop_words`, as an input is
// read; false after a complaint.
bool ReadStopWordsFile(const std::string& name, bool input_closed, StopWords& stop_words) {
  const int fd = OpenInput(name, input_closed);
  if (fd < 0) return false;
  bool read = true;
  try {
    stop_words = ReadStopWords(fd);
  } catch (const MessageError& error) {
    ComplainAboutInput(name, error);
    read = false;
  }
  CloseInput(fd);
  return read;
}

// Warns of the legacy limits the result goes beyond, and puts it in place.
int CommitResult(const Options& options, const ListFigures& figures, ResultSink& sink) {
  if (options.format == Format::kCnt) {
    for (const std::string& warning : LegacyLimitWarnings(figures)) {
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
int RunCount(const Options& options, const StopWords& stop_words,
             const std::vector<std::string>& inputs, uint64_t memory, TemporaryFolder& folder,
             const ClosedStandardDescriptors& closed, size_t held) {
  int status = kStatusSuccess;
  const std::unique_ptr<EntrySource> source =
      CountInputs(options, memory, inputs, closed.input, folder, status);
  if (status != kStatusSuccess) return status;
  std::unique_ptr<EntrySource> filter;
  EntrySource& kept = Kept(*source, options, stop_words, filter);
  const std::unique_ptr<ResultSink> sink =
      MakeResultSink(options.output, closed.output, held, folder);
  const ListFigures figures = WriteEntries(kept, options.format, options.total, *sink, options.top,
                                           static_cast<size_t>(options.jobs), held / 2);
  return CommitResult(options, figures, *sink);
}

// Adds up the partial counts of the inputs and writes the result.  The
// inputs are read as the result is written; an input that turns out to be
// out of order makes the result start again.
int RunMerge(const Options& options, const StopWords& stop_words,
             const std::vector<std::string>& inputs, uint64_t memory, TemporaryFolder& folder,
             const ClosedStandardDescriptors& closed, size_t held) {
  PartialsMerge merge(inputs, closed.input, memory, folder);
  const std::unique_ptr<ResultSink> sink =
      MakeResultSink(options.output, closed.output, held, folder);
  ListFigures figures;
  for (;;) {
    try {
      const std::unique_ptr<EntrySource> merged = merge.Entries();
      std::unique_ptr<EntrySource> filter;
      EntrySource& kept = Kept(*merged, options, stop_words, filter);
      std::unique_ptr<EntrySource> by_frequency;
      if (options.order == Order::kFreq) {
        by_frequency = SortedByFrequency(kept, memory > held ? memory - held : memory, folder,
                                         static_cast<size_t>(options.jobs));
      }
      figures = WriteEntries(by_frequency ? *by_frequency : kept, options.format, options.total,
                             *sink, options.top, static_cast<size_t>(options.jobs), held / 2);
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
  return CommitResult(options, figures, *sink);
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
  // Read before the texts, whose count would be of no use without them.
  StopWords stop_words;
  if (options.stop_words && !ReadStopWordsFile(*options.stop_words, closed.input, stop_words)) {
    return kStatusError;
  }
  std::vector<std::string> inputs = options.files;
  if (inputs.empty()) inputs.emplace_back("-");
  return options.merge ? RunMerge(options, stop_words, inputs, memory, folder, closed, held)
                       : RunCount(options, stop_words, inputs, memory, folder, closed, held);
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
