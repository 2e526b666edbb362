/*
 * Runs pieces of work on one thread each, keeping the first exception in a slot shared under a
 * mutex until every thread is joined, since the threads use the caller's locals by reference.
 */
#include "tools/cntwords/parallel.h"

#include <exception>
#include <mutex>
#include <string>
#include <vector>

namespace qm::words {

MessageError ThreadStartError(const std::system_error& error) {
  return MessageError("cannot start a thread: " + error.code().message());
}

void RunParallel(size_t n, const std::function<void(size_t)>& work) {
  std::mutex mutex;
  std::exception_ptr failure;
  // An exception that left a thread's function would end the process, so each piece catches its
  // own.
  auto run = [&](size_t i) {
    try {
      work(i);
    } catch (...) {
      std::lock_guard lock(mutex);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  try {
    // With room made beforehand, push_back cannot fail to allocate while holding a running thread,
    // whose destruction unjoined would end the process.
    threads.reserve(n);
    for (size_t i = 1; i < n; ++i) threads.push_back(StartThread([&run, i] { run(i); }));
  } catch (...) {
    // The threads started must end before their work goes out of scope.
    for (std::thread& thread : threads) thread.join();
    // A failure to start a thread is raised even if a piece has also failed; that piece's
    // exception is dropped.
    throw;
  }
  if (n > 0) run(0);
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace qm::words
