// cntwords: counts the words of texts of any size, in UTF-8, on all cores,
// and adds up partial counts.  Usage: cntwords [OPTION]... [FILE]...

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/optiontable.h"
#include "core/version.h"
#include "files/filesystem.h"
#include "files/linefiles.h"
#include "run/process.h"
#include "run/runmain.h"
#include "run/temporaries.h"
#include "tools/cntwords/chunks.h"
#include "tools/cntwords/counter.h"
#include "tools/cntwords/decoding.h"
#include "tools/cntwords/filters.h"
#include "tools/cntwords/messageerror.h"
#include "tools/cntwords/options.h"
#include "tools/cntwords/ordered.h"
#include "tools/cntwords/output.h"
#include "tools/cntwords/partials.h"
#include "tools/cntwords/progress.h"
#include "tools/cntwords/stopwords.h"
#include "tools/cntwords/usage.h"

namespace qm::words {
namespace {

// Writes all of `text` to `fd`; false with errno set on failure.
bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = fs::Write(fd, text.data(), text.size());
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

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

int ProcessorCount() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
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

// Counts the words of every input, several at once where ReadersAtOnce
// allows, and reports each in the order of the inputs; a file that fails
// is reported and `status` set, and the others are still read, so that
// each failure is reported.
std::vector<Entry> CountInputs(const Options& options, const std::vector<std::string>& inputs,
                               bool input_closed, int& status) {
  ProgressLine progress(options.progress, InputSize(inputs));
  Counter counter(options.jobs, kDefaultChunkSize, options.rule, options.ngrams.value_or(1));
  const size_t readers = ReadersAtOnce(inputs, options.jobs);
  // The readers share the jobs: inputs read at once are their own threads.
  const Decoding decoding{options.encoding, std::max(1, options.jobs / static_cast<int>(readers))};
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
  return counter.Finish();
}

// Adds up the partial counts of every input, as CountInputs does.
std::vector<Entry> MergeInputs(const std::vector<std::string>& inputs, bool input_closed,
                               int& status) {
  WordCounts counts;
  for (const std::string& name : inputs) {
    const int fd = OpenInput(name, input_closed);
    if (fd < 0) {
      status = kStatusError;
      continue;
    }
    try {
      AddPartialCounts(fd, counts);
    } catch (const MessageError& error) {
      ComplainAboutInput(name, error);
      status = kStatusError;
    }
    CloseInput(fd);
  }
  std::vector<Entry> entries;
  entries.reserve(counts.size());
  for (auto& [word, n] : counts) entries.push_back({word, n});
  return entries;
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

// Writes `text` to standard output; false after a complaint.  A standard
// output that was closed at the start (`output_closed`) is not written: the
// null device in its place would take the text.
bool WriteStandardOutput(std::string_view text, bool output_closed) {
  if (!output_closed && WriteAll(STDOUT_FILENO, text)) return true;
  Complain(AboutFile("standard output", SystemCallError(output_closed ? EBADF : errno)));
  return false;
}

// Writes the result: to standard output, or replacing the file `output`
// whole.  False after a complaint.
bool WriteResult(const std::optional<std::string>& output, std::string_view text,
                 bool output_closed) {
  if (!output) return WriteStandardOutput(text, output_closed);
  try {
    OpenFile(1, *output, FileMode::Writing);
    PrintText(1, text);
    CloseFile(1);
    return true;
  } catch (const NumberedError& error) {
    CloseAllFiles();  // the temporary goes; the file keeps what it held
    Complain(AboutFile(*output, WriterError(error.number(), error.cause())));
    return false;
  }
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
    return WriteStandardOutput(text, closed.output) ? kStatusSuccess : kStatusError;
  }

  if (options.jobs == 0) options.jobs = ProcessorCount();
  // Read before the texts, whose count would be of no use without them.
  StopWords stop_words;
  if (options.stop_words && !ReadStopWordsFile(*options.stop_words, closed.input, stop_words)) {
    return kStatusError;
  }
  std::vector<std::string> inputs = options.files;
  if (inputs.empty()) inputs.emplace_back("-");
  int status = kStatusSuccess;
  std::vector<Entry> entries = options.merge ? MergeInputs(inputs, closed.input, status)
                                             : CountInputs(options, inputs, closed.input, status);
  // A run that failed writes nothing: its count would lack what was not read.
  if (status != kStatusSuccess) return status;
  FilterEntries(entries, options.min_count.value_or(1), stop_words);
  SortEntries(entries, options.order, static_cast<size_t>(options.jobs));
  if (options.top && *options.top < entries.size()) entries.resize(*options.top);
  if (options.format == Format::kCnt) {
    for (const std::string& warning : LegacyLimitWarnings(entries)) {
      Complain("warning: " + warning);
    }
  }
  const bool written = WriteResult(
      options.output, FormatEntries(entries, options.format, options.total), closed.output);
  return written ? kStatusSuccess : kStatusError;
}

// Run on the command line `argc`, `argv`, leaving alone the standard
// descriptors that were `closed` at the start.  A failure that is none of
// cntwords' own (memory ran out, a thread could not start) ends the run with
// "cntwords: " and what it says, status kStatusError: the run wrapper would
// report it on standard output, in the legacy tools' words.
int RunReportingFailures(int argc, char** argv, const ClosedStandardDescriptors& closed) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc), closed);
  } catch (const std::exception& failure) {
    Complain(failure.what());
    return kStatusError;
  }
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
