// Storage for the large arrays of a count (a table's index, the references
// of a sort): a large one is mapped on its own, in huge pages where the
// system gives them, and grows in place (mremap) with its pages kept, so
// that fresh memory, whose first touch costs more than its use, is taken
// only for what is new.  A small one is an ordinary allocation.
#pragma once

#include <cstddef>

#include "tools/cntwords/entryarena.h"

namespace qm::words {

class LargeBuffer {
 public:
  LargeBuffer() = default;
  // `bytes` of storage whose content is unspecified.  Raises
  // std::bad_alloc; `gate`, when given, is asked first.
  LargeBuffer(size_t bytes, AllocationGate* gate);
  ~LargeBuffer();
  LargeBuffer(LargeBuffer&& other) noexcept;
  LargeBuffer& operator=(LargeBuffer&& other) noexcept;

  void* data() const { return data_; }
  size_t size() const { return size_; }
  // Whether Resize keeps the buffer's pages.
  bool mapped() const { return mapped_; }

  // Makes the buffer `bytes` long, its first bytes kept (as many as both
  // sizes hold).  Raises std::bad_alloc with the buffer unchanged.
  void Resize(size_t bytes, AllocationGate* gate);

 private:
  void Free();

  void* data_ = nullptr;
  size_t size_ = 0;
  bool mapped_ = false;
};

}  // namespace qm::words
