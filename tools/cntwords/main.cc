// cntwords: counts the words of texts of any size, in UTF-8, on all cores,
// and adds up partial counts.  Usage: cntwords [OPTION]... [FILE]...

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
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
#include "tools/cntwords/counter.h"
#include "tools/cntwords/options.h"
#include "tools/cntwords/output.h"
#include "tools/cntwords/partials.h"
#include "tools/cntwords/progress.h"
#include "tools/cntwords/usage.h"

namespace qm::words {
namespace {

constexpr int kStatusUsage = 1;
constexpr int kStatusFile = 2;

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

// The reason for a failure of the file writer, by its error number.
std::string WriterReason(int number) {
  switch (number) {
    case 57:
      return "Input/output error";
    case 61:
      return "No space left on device, or the file is too large";
    case 64:
      return "Invalid file name";
    case 67:
      return "Too many open files";
    case 68:
      return "No such device";
    case 70:
      return "Read-only file system, or the file is busy";
    case 76:
      return "No such directory";
    default:
      return "Permission denied, or not a file that can be replaced";
  }
}

int ProcessorCount() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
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

// Opens an input; -1 after a complaint.
int OpenInput(const std::string& name) {
  if (name == "-") return STDIN_FILENO;
  const int fd = fs::Open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) Complain(name + ": " + std::strerror(errno));
  return fd;
}

void CloseInput(int fd) {
  if (fd != STDIN_FILENO) fs::CloseQuietly(fd);
}

// Counts the words of every input; a file that fails is reported and
// `status` set, the others are counted.
std::vector<Entry> CountInputs(const Options& options, const std::vector<std::string>& inputs,
                               int& status) {
  ProgressLine progress(options.progress, InputSize(inputs));
  Counter counter(options.jobs, kDefaultChunkSize);
  unsigned long long before = 0;
  for (const std::string& name : inputs) {
    const int fd = OpenInput(name);
    if (fd < 0) {
      status = kStatusFile;
      continue;
    }
    unsigned long long read = 0;
    try {
      counter.CountInput(fd, [&](unsigned long long bytes) {
        read = bytes;
        progress.Update(before + bytes);
      });
    } catch (const ReadError& error) {
      progress.Finish();
      Complain(DisplayName(name) + ": " + std::strerror(error.error));
      status = kStatusFile;
    }
    before += read;
    CloseInput(fd);
  }
  progress.Finish();
  return counter.Finish();
}

// Adds up the partial counts of every input, as CountInputs does.
std::vector<Entry> MergeInputs(const std::vector<std::string>& inputs, int& status) {
  WordCounts counts;
  for (const std::string& name : inputs) {
    const int fd = OpenInput(name);
    if (fd < 0) {
      status = kStatusFile;
      continue;
    }
    try {
      AddPartialCounts(fd, counts);
    } catch (const ReadError& error) {
      Complain(DisplayName(name) + ": " + std::strerror(error.error));
      status = kStatusFile;
    } catch (const PartialError& error) {
      Complain(DisplayName(name) + ":" + std::to_string(error.line) + ": " + error.reason);
      status = kStatusFile;
    }
    CloseInput(fd);
  }
  std::vector<Entry> entries;
  entries.reserve(counts.size());
  for (auto& [word, n] : counts) entries.push_back({word, n});
  return entries;
}

// Writes the result: to standard output, or replacing the file `output`
// whole.  False after a complaint.
bool WriteResult(const std::optional<std::string>& output, std::string_view text) {
  if (!output) {
    if (WriteAll(STDOUT_FILENO, text)) return true;
    Complain(std::string("standard output: ") + std::strerror(errno));
    return false;
  }
  try {
    OpenFile(1, *output, FileMode::Writing);
    PrintText(1, text);
    CloseFile(1);
    return true;
  } catch (const NumberedError& error) {
    CloseAllFiles();  // the temporary goes; the file keeps what it held
    Complain(*output + ": " + WriterReason(error.number()));
    return false;
  }
}

int Run(const std::vector<std::string>& args) {
  Options options;
  try {
    options = ParseOptions(args);
  } catch (const UsageError& error) {
    Complain(error.message);
    WriteAll(STDERR_FILENO, "Try 'cntwords --help' for more information.\n");
    return kStatusUsage;
  }
  if (options.help) return WriteAll(STDOUT_FILENO, UsageText(CntwordsTable())) ? 0 : kStatusFile;
  if (options.version) return WriteAll(STDOUT_FILENO, VersionText("cntwords")) ? 0 : kStatusFile;

  if (options.jobs == 0) options.jobs = ProcessorCount();
  std::vector<std::string> inputs = options.files;
  if (inputs.empty()) inputs.emplace_back("-");
  int status = 0;
  std::vector<Entry> entries =
      options.merge ? MergeInputs(inputs, status) : CountInputs(options, inputs, status);
  SortEntries(entries, options.order, static_cast<size_t>(options.jobs));
  if (options.top && *options.top < entries.size()) entries.resize(*options.top);
  if (options.format == Format::kCnt) {
    for (const std::string& warning : LegacyLimitWarnings(entries)) {
      Complain("warning: " + warning);
    }
  }
  if (!WriteResult(options.output, FormatEntries(entries, options.format))) status = kStatusFile;
  return status;
}

}  // namespace
}  // namespace qm::words

int main(int argc, char** argv) {
  try {
    return qm::words::Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& error) {
    qm::words::Complain(error.what());
    qm::CloseAllFiles();
    return 2;
  }
}
