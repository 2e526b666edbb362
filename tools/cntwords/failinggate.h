// For tests: an allocation gate that makes one allocation of a table fail.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>

#include "tools/cntwords/entryarena.h"

namespace qm::words {

// Fails the allocation numbered `fail` (from 1), counting from its making,
// on whichever thread it comes.
class FailingGate : public AllocationGate {
 public:
  explicit FailingGate(int fail) : fail_(fail) {}
  void Allow(size_t) override {
    if (++made_ == fail_) throw std::bad_alloc();
  }
  // Whether the failing allocation came.
  bool failed() const { return made_ >= fail_; }

 private:
  int fail_;
  std::atomic<int> made_ = 0;
};

}  // namespace qm::words
