// Work split over threads: the counting, the merge of the shards and the
// sorts run on every core.
#pragma once

#include <cstddef>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>

#include "tools/cntwords/messageerror.h"

namespace qm::words {

// The failure to start a thread (a limit on processes, or on memory for its
// stack): "cannot start a thread: REASON".
MessageError ThreadStartError(const std::system_error& error);

// A thread running `work`.  Raises ThreadStartError's MessageError when none
// can be started.
template <typename Work>
std::thread StartThread(Work&& work) {
  try {
    return std::thread(std::forward<Work>(work));
  } catch (const std::system_error& error) {
    throw ThreadStartError(error);
  }
}

// Runs work(0) to work(n - 1), each on a thread of its own (work(0) on the
// calling thread), and returns when all are done.  The first exception
// thrown is raised again here; so is the failure to start a thread, once
// the threads started have finished.
void RunParallel(size_t n, const std::function<void(size_t)>& work);

}  // namespace qm::words
