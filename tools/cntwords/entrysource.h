// Entries in order, one at a time: from a sorted table in memory, from a
// sorted run on disk, from a file of partial counts, or merged from several
// such sources.  The output is written as the entries come, so that no list
// of them all is ever gathered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/cntwords/entryarena.h"
#include "tools/cntwords/largebuffer.h"

namespace qm::words {

struct Entry {
  std::string word;
  uint64_t count = 0;
  bool operator==(const Entry&) const = default;
};

// kAlpha: by the bytes of the words (the code points of UTF-8); kFreq: the
// largest count first, equal counts in kAlpha order.
enum class Order { kAlpha, kFreq };

class EntrySource {
 public:
  virtual ~EntrySource() = default;
  // Moves to the next entry (to the first at the first call); false at the
  // end.  Raises MessageError for a source that cannot be read.
  virtual bool Next() = 0;
  // The entry moved to, valid until the next call of Next.
  virtual std::string_view word() const = 0;
  virtual uint64_t count() const = 0;

  // Before the first Next: whether the entries can be split into parts that
  // are read on threads of their own (see SplitAt).
  virtual bool CanSplit() const { return false; }
  // About how many entries are left (for the number of parts to split
  // into).
  virtual uint64_t SizeHint() const { return 0; }
  // About `n` entries of the source, in its order, that part it into
  // pieces of about equal size.
  virtual std::vector<Entry> Samples(size_t n) const;
  // The entries in parts: the first before `bounds[0]` (in the source's
  // order), the next from it up to before `bounds[1]`, and so on, the last
  // from the last bound on.  Only when CanSplit; the source is then used.
  virtual std::vector<std::unique_ptr<EntrySource>> SplitAt(const std::vector<Entry>& bounds);
};

// Whether entry (a_word, a_count) comes before (b_word, b_count) in `order`.
inline bool Before(Order order, std::string_view a_word, uint64_t a_count, std::string_view b_word,
                   uint64_t b_count) {
  if (order == Order::kFreq && a_count != b_count) return a_count > b_count;
  return a_word < b_word;
}

// An entry of an arena and its sort key: in kAlpha order the first eight
// bytes of its word, big-endian (a word holds no NUL, so a shorter word's
// zeros put it first), in kFreq order its count inverted.
struct SortedRef {
  uint64_t key;
  EntryRef ref;
};

// References to sort, in a buffer of their own or in one taken over (a
// table's index, whose pages are then used again).
class SortedRefs {
 public:
  SortedRefs() = default;
  explicit SortedRefs(LargeBuffer storage) : storage_(std::move(storage)) {}

  // Raises std::bad_alloc with the references unchanged.
  void push_back(const SortedRef& ref) {
    if ((size_ + 1) * sizeof(SortedRef) > storage_.size()) Grow();
    data()[size_++] = ref;
  }
  void clear() { size_ = 0; }

  SortedRef* data() const { return static_cast<SortedRef*>(storage_.data()); }
  size_t size() const { return size_; }
  SortedRef* begin() const { return data(); }
  SortedRef* end() const { return data() + size_; }
  // The bytes of the buffer.
  size_t bytes() const { return storage_.size(); }
  // Makes room for `size` references.
  void reserve(size_t size);

 private:
  void Grow();

  LargeBuffer storage_;
  size_t size_ = 0;
};

// `refs` of `arena` sorted in `order`.
void SortRefs(const EntryArena& arena, SortedRefs& refs, Order order);

// The entries `refs` of `arena`, sorted in `order`.
std::unique_ptr<EntrySource> ArenaEntries(std::shared_ptr<const EntryArena> arena, SortedRefs refs,
                                          Order order);

// Raised by a merge when the count of a word would go beyond 64 bits as the
// count from source number `source` is added (sources add up in their
// order).
class CountOverflow : public std::overflow_error {
 public:
  explicit CountOverflow(size_t source)
      : std::overflow_error("a sum of counts beyond 64 bits"), source_(source) {}
  size_t source() const { return source_; }

 private:
  size_t source_;
};

// The entries of `sources`, each in `order` and holding a word once, merged
// in that order.  In kAlpha order the counts of a word that several sources
// hold are added up; in kFreq order the sources hold different words.
std::unique_ptr<EntrySource> MergedEntries(std::vector<std::unique_ptr<EntrySource>> sources,
                                           Order order);

// The entries of `source`, collected (tests).
std::vector<Entry> CollectEntries(EntrySource& source);

}  // namespace qm::words
