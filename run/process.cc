// What every program does first: the standard descriptors, signals and the
// memory reserve.

#include "run/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>

#include "core/errors.h"
#include "files/console.h"
#include "files/filesystem.h"
#include "run/temporaries.h"

namespace qm {

namespace {

// Enough for the exception, the console's buffer and the last report.
constexpr size_t kReserveSize = 64 * 1024;

void* memory_reserve = nullptr;

// Called by operator new when an allocation fails.  Giving the reserve back
// and retrying could let the program go on with no reserve left, so the
// first failure is the end of the work.
void GiveBackReserveAndFail() {
  std::free(memory_reserve);
  memory_reserve = nullptr;
  throw std::bad_alloc();
}

// Whether `fd` is closed; a closed one then gets the null device, opened
// with `flags`.  The descriptors below `fd` are open by now, so the lowest
// free number open() takes is `fd` itself.
bool OpenNullDeviceIfClosed(int fd, int flags) {
  if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return false;
  int opened;
  do opened = ::open("/dev/null", flags);
  while (opened < 0 && errno == EINTR);
  if (opened != fd) ::_exit(kStatusError);
  return true;
}

}  // namespace

ClosedStandardDescriptors EnsureStandardDescriptors() {
  ClosedStandardDescriptors closed;
  closed.input = OpenNullDeviceIfClosed(STDIN_FILENO, O_RDONLY);
  closed.output = OpenNullDeviceIfClosed(STDOUT_FILENO, O_WRONLY);
  closed.error = OpenNullDeviceIfClosed(STDERR_FILENO, O_WRONLY);
  return closed;
}

bool PrepareProcess() {
  if (EnsureStandardDescriptors().output) console::MarkOutputClosed();
  PrepareSignals();
  if (memory_reserve == nullptr) memory_reserve = std::malloc(kReserveSize);
  if (memory_reserve == nullptr) return false;
  std::set_new_handler(GiveBackReserveAndFail);
  return true;
}

int ReportNoMemoryAtStart() {
  static constexpr char kLine[] = "Error 7 with no error handler installed\r\n";
  // Failing here has nowhere to be reported.
  static_cast<void>(fs::WriteStandardOutput(kLine, sizeof kLine - 1));
  return kStatusError;
}

}  // namespace qm
