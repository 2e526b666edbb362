// The request splitters.  SplitFileAndOption: the file name is the text
// before the first blank (the whole request when that is empty), the option
// the request from its first "/" on.  SplitMergeRequest, in both variants:
// the input names are the blank-separated words before the first "/", the
// output what follows that "/" without further "/" and leading blanks (and,
// interactive, without trailing blanks); no input part, or more than five
// names, ends the program with its check line.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "engine/host.h"
#include "engine/merge.h"
#include "engine/requests.h"
#include "files/linefiles.h"
#include "fuzz/check.h"

namespace {

class Host : public qm::ProcedureDisplay, public qm::EngineHost {
 public:
  explicit Host(bool interactive)
      : EngineHost(interactive ? qm::InteractiveVariant(nullptr, this) : qm::ToolVariant(nullptr)) {
  }
  void InstallErrorHandler() override { ++installs; }
  void SetLineMark(int16_t mark) override { marks.push_back(mark); }
  int16_t ShowMessageBox(std::string_view, std::string_view, int16_t) override {
    ++boxes;
    return 0;
  }
  void ShowCountFileName(std::string_view) override {}

  int installs = 0;
  int boxes = 0;
  std::vector<int16_t> marks;
};

// The console goes to a file of its own, read after each run.
int ConsoleFile() {
  static const int fd = [] {
    char name[] = "/tmp/qm-fuzz-console-XXXXXX";
    const int file = mkstemp(name);
    FUZZ_CHECK(file >= 0);
    unlink(name);
    FUZZ_CHECK(dup2(file, STDOUT_FILENO) == STDOUT_FILENO);
    return file;
  }();
  return fd;
}

std::string TakeConsole() {
  const int fd = ConsoleFile();
  qm::FlushConsole();
  std::string out;
  char buffer[4096];
  off_t at = 0;
  for (;;) {
    const ssize_t n = pread(fd, buffer, sizeof buffer, at);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
    at += n;
  }
  FUZZ_CHECK(ftruncate(fd, 0) == 0 && lseek(fd, 0, SEEK_SET) == 0);
  return out;
}

std::string_view Before(std::string_view text, char c) {
  const size_t at = text.find(c);
  return at == std::string_view::npos ? text : text.substr(0, at);
}

void CheckFileAndOption(std::string_view request) {
  const qm::FileAndOption split = qm::SplitFileAndOption(request);
  std::string_view file = Before(request, ' ');
  if (file.empty()) file = request;
  const size_t slash = request.find('/');
  const std::string_view option =
      slash == std::string_view::npos ? std::string_view() : request.substr(slash);
  FUZZ_CHECK(split.file == file);
  FUZZ_CHECK(split.option == option);
}

void CheckMergeRequest(std::string_view request, bool interactive) {
  // What the split must give.
  const std::string_view input_part = Before(request, '/');
  std::string_view output = request.substr(input_part.size());
  while (!output.empty() && output.front() == '/') output.remove_prefix(1);
  while (!output.empty() && output.front() == ' ') output.remove_prefix(1);
  if (interactive) {
    while (!output.empty() && output.back() == ' ') output.remove_suffix(1);
  }
  std::vector<std::string_view> names;
  std::string_view rest = input_part;
  if (interactive) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
  while (!rest.empty()) {
    const std::string_view name = Before(rest, ' ');
    names.push_back(name);
    rest.remove_prefix(name.size());
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }

  Host host(interactive);
  int status = -1;
  qm::MergeRequest split;
  TakeConsole();
  try {
    split = qm::SplitMergeRequest(request, host);
  } catch (const qm::ProgramEnd& end) {
    status = end.status();
  }
  const std::string console = TakeConsole();
  FUZZ_CHECK(host.installs == 0 && host.boxes == 0);
  if (input_part.empty()) {
    FUZZ_CHECK(status == qm::kStatusCheckLine);
    FUZZ_CHECK(console == "No Input Files Found.\r\n");
    FUZZ_CHECK(host.marks.empty());
    return;
  }
  // The interactive variant marks 100 once the names are split.
  FUZZ_CHECK(host.marks == (interactive ? std::vector<int16_t>{100} : std::vector<int16_t>{}));
  if (names.size() > static_cast<size_t>(qm::MergeFileLimit)) {
    FUZZ_CHECK(status == qm::kStatusCheckLine);
    FUZZ_CHECK(console == "Too Many Input Files: " + std::to_string(names.size()) + " \r\n");
    return;
  }
  FUZZ_CHECK(status == -1);
  FUZZ_CHECK(console.empty());
  FUZZ_CHECK(split.output == output);
  FUZZ_CHECK(split.inputs.size() == names.size());
  for (size_t k = 0; k < names.size(); ++k) {
    FUZZ_CHECK(split.inputs[k] == names[k]);
    FUZZ_CHECK(split.inputs[k].find_first_of(" /") == std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view request(reinterpret_cast<const char*>(data), size);
  CheckFileAndOption(request);
  CheckMergeRequest(request, false);
  CheckMergeRequest(request, true);
  return 0;
}
