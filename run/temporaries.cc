// The registry of temporaries and the signal handlers that remove them.

#include "run/temporaries.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace qm {

namespace {

// Fixed storage, so the signal handler reads it without allocating: the
// folder each temporary lies in, and its name there.
constexpr int kTemporarySlots = 64;
int temporary_folders[kTemporarySlots];
char temporary_entries[kTemporarySlots][NAME_MAX + 1];
volatile sig_atomic_t temporary_live[kTemporarySlots];

// Every signal whose default action ends the program.  SIGXFSZ is not one
// of them: it is ignored, so a write beyond the file-size limit fails with
// EFBIG like any full disk.
constexpr int kStopSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGPIPE, SIGALRM,
                                SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};

// What the handler writes to standard error first (SetStopText).
char stop_text[16];
volatile sig_atomic_t stop_text_size = 0;

extern "C" void RemoveTemporariesAndStop(int signal_number) {
  const int saved_errno = errno;
  if (stop_text_size > 0) {
    // Nothing more can be done when it fails.
    const ssize_t ignored = ::write(STDERR_FILENO, stop_text, static_cast<size_t>(stop_text_size));
    static_cast<void>(ignored);
  }
  for (int i = 0; i < kTemporarySlots; ++i) {
    if (temporary_live[i]) ::unlinkat(temporary_folders[i], temporary_entries[i], 0);
  }
  errno = saved_errno;
  // The handler was reset to the default action on entry; the signal is
  // delivered again as soon as the handler returns, and ends the program.
  ::raise(signal_number);
}

void InstallStopHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = RemoveTemporariesAndStop;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kStopSignals) sigaddset(&action.sa_mask, signal_number);
  action.sa_flags = static_cast<int>(SA_RESETHAND);
  for (int signal_number : kStopSignals) {
    struct sigaction old_action {};
    if (::sigaction(signal_number, nullptr, &old_action) != 0) continue;
    // A signal the program was started with ignored (or handles itself)
    // stays as it is.
    if ((old_action.sa_flags & SA_SIGINFO) != 0 || old_action.sa_handler != SIG_DFL) continue;
    ::sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace

void PrepareSignals() {
  ::signal(SIGXFSZ, SIG_IGN);
  InstallStopHandlers();
}

int RegisterTemporary(int folder, std::string_view entry) {
  InstallStopHandlers();
  if (entry.size() > NAME_MAX) {
    errno = ENAMETOOLONG;
    return -1;
  }
  for (int i = 0; i < kTemporarySlots; ++i) {
    if (temporary_live[i]) continue;
    temporary_folders[i] = folder;
    std::memcpy(temporary_entries[i], entry.data(), entry.size());
    temporary_entries[i][entry.size()] = '\0';
    // The path must be complete before the handler may see the slot.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    temporary_live[i] = 1;
    return i;
  }
  errno = EMFILE;
  return -1;
}

void SetStopText(std::string_view text) {
  stop_text_size = 0;
  const size_t size = std::min(text.size(), sizeof stop_text);
  std::memcpy(stop_text, text.data(), size);
  // The text must be complete before the handler may see its size.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  stop_text_size = static_cast<sig_atomic_t>(size);
}

StopSignalsBlocked::StopSignalsBlocked() {
  sigset_t stops;
  sigemptyset(&stops);
  for (int signal_number : kStopSignals) sigaddset(&stops, signal_number);
  pthread_sigmask(SIG_BLOCK, &stops, &previous_);
}

StopSignalsBlocked::~StopSignalsBlocked() {
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void ReleaseTemporary(int slot) {
  if (slot >= 0 && slot < kTemporarySlots) temporary_live[slot] = 0;
}

}  // namespace qm
