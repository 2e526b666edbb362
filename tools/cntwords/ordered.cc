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
  enum State : char { kWaiting, kDone, kFailed };
  std::vector<State> states(n, kWaiting);
  size_t next = 0;             // the first piece not taken
  std::exception_ptr failure;  // the first; once set, nothing more starts
  auto fail = [&] {
    {
      std::lock_guard lock(mutex);
      if (!failure) failure = std::current_exception();
    }
    finished.notify_all();
  };
  auto take = [&] {
    for (;;) {
      size_t i;
      {
        std::lock_guard lock(mutex);
        if (failure || next == n) return;
        i = next++;
      }
      State state = kDone;
      try {
        work(i);
      } catch (...) {
        state = kFailed;
        fail();
      }
      {
        std::lock_guard lock(mutex);
        states[i] = state;
      }
      finished.notify_all();
    }
  };
  std::vector<std::thread> workers;
  try {
    workers.reserve(threads);
    // A thread that cannot be started ends the run like a work that threw.
    for (size_t t = 0; t < threads; ++t) workers.emplace_back(take);
    // The pieces taken before a failure still end: each is told.
    for (size_t i = 0; i < n; ++i) {
      {
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return states[i] != kWaiting || (failure && i >= next); });
        if (states[i] != kDone) break;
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
