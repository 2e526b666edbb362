#include "tools/cntwords/ordered.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace qm::words {

void RunInOrder(size_t n, size_t threads, const std::function<void(size_t)>& work,
                const std::function<void(size_t)>& done) {
  if (threads <= 1 || n <= 1) {
    for (size_t i = 0; i < n; ++i) {
      work(i);
      done(i);
    }
    return;
  }
  std::mutex mutex;
  std::condition_variable finished;
  std::vector<bool> is_done(n, false);
  size_t next = 0;
  std::exception_ptr failure;  // the first; once set, nothing more starts
  auto fail = [&] {
    {
      std::lock_guard lock(mutex);
      if (!failure) failure = std::current_exception();
    }
    finished.notify_all();
  };
  auto take = [&] {
    try {
      for (;;) {
        size_t i;
        {
          std::lock_guard lock(mutex);
          if (failure || next == n) return;
          i = next++;
        }
        work(i);
        {
          std::lock_guard lock(mutex);
          is_done[i] = true;
        }
        finished.notify_all();
      }
    } catch (...) {
      fail();
    }
  };
  std::vector<std::thread> workers;
  try {
    workers.reserve(threads);
    // A thread that cannot be started ends the run like a work that threw.
    for (size_t t = 0; t < threads; ++t) workers.emplace_back(take);
    for (size_t i = 0; i < n; ++i) {
      {
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return is_done[i] || failure; });
        if (!is_done[i]) break;
      }
      done(i);
    }
  } catch (...) {
    fail();
  }
  for (std::thread& worker : workers) worker.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace qm::words
