// Work split over threads: the merge of the workers' maps and the sort of
// the entries run on every core like the counting does.
#pragma once

#include <cstddef>
#include <functional>

namespace qm::words {

// Runs work(0) to work(n - 1), each on a thread of its own (work(0) on the
// calling thread), and returns when all are done.  The first exception
// thrown is raised again here.
void RunParallel(size_t n, const std::function<void(size_t)>& work);

}  // namespace qm::words
