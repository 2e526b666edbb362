/*
 * Starts a thread for each index but 0, which the caller runs itself, and keeps the first
 * exception under a mutex until all threads are joined.
 */
#include "tools/cntwords/parallel.h"

#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace qm::words {

void RunParallel(size_t n, const std::function<void(size_t)>& work) {
  std::mutex mutex;
  std::exception_ptr failure;
  auto run = [&](size_t i) {
    try {
      work(i);
    } catch (...) {
      std::lock_guard lock(mutex);
      if (!failure) failure = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  for (size_t i = 1; i < n; ++i) threads.emplace_back(run, i);
  if (n > 0) run(0);
  // The threads hold references to this frame's locals, so they must end before the rethrow leaves
  // it.
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace qm::words
