/*
 * Sorts references to an arena's entries and delivers entries in that order, from one arena or
 * merged from several sources. SortRefs orders the references by an eight-byte key held beside
 * each one, so that the arena is seldom read while sorting; an ArenaSource then walks them, and a
 * MergedSource combines sources through a heap. To share the work among threads, a caller can take
 * Samples as bounds and pass them to SplitAt, which hands the remaining entries over to
 * independent parts. Sources must be in the merge's own order.
 */
#include "tools/cntwords/entrysource.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace qm::words {

namespace {

// The first byte goes highest, so comparing keys as integers compares words bytewise: "ab" gives
// 0x6162000000000000. Shorter words are padded with zeros, so equal keys do not mean equal words,
// and "ab" followed by a NUL has the same key. Ties need the words themselves.
uint64_t PrefixKey(std::string_view word) {
  unsigned char bytes[8] = {};
  std::memcpy(bytes, word.data(), std::min<size_t>(8, word.size()));
  uint64_t key = 0;
  for (unsigned char b : bytes) key = key << 8 | b;
  return key;
}

// Walks the references from next_ to end_, which must already be sorted by `order`: nothing here
// sorts or checks them. The arena and the references are shared, so the parts of a split stay
// valid without the source they came from.
class ArenaSource : public EntrySource {
 public:
  ArenaSource(std::shared_ptr<const EntryArena> arena, std::shared_ptr<const SortedRefs> refs,
              Order order, size_t begin, size_t end)
      : arena_(std::move(arena)), refs_(std::move(refs)), order_(order), next_(begin), end_(end) {}

  bool Next() override {
    if (next_ == end_) return false;
    // The entries lie anywhere in the arena: fetch one well ahead.
    constexpr size_t kAhead = 32;
    const SortedRef* refs = refs_->data();
    if (next_ + kAhead < end_) __builtin_prefetch(arena_->AddressOf(refs[next_ + kAhead].ref));
    const EntryRef ref = refs[next_++].ref;
    word_ = arena_->WordAt(ref);
    count_ = arena_->CountAt(ref);
    return true;
  }
  std::string_view word() const override { return word_; }
  uint64_t count() const override { return count_; }

  bool CanSplit() const override { return true; }
  uint64_t SizeHint() const override { return end_ - next_; }
  std::vector<Entry> Samples(size_t n) const override {
    std::vector<Entry> samples;
    const size_t size = end_ - next_;
    // Evenly spaced entries: of 100 left and n = 3, those at 25, 50 and 75. With n entries or
    // fewer there are no samples.
    for (size_t i = 1; i <= n && size > n; ++i)
      samples.push_back(EntryAt(next_ + size * i / (n + 1)));
    return samples;
  }
  std::vector<std::unique_ptr<EntrySource>> SplitAt(const std::vector<Entry>& bounds) override {
    std::vector<std::unique_ptr<EntrySource>> parts;
    size_t begin = next_;
    // The bounds must be in ascending order, as each search begins where the last part ended. An
    // entry equal to a bound goes to the part after it, and a part may be empty.
    for (const Entry& bound : bounds) {
      const size_t end = FirstFrom(begin, bound);
      parts.push_back(std::make_unique<ArenaSource>(arena_, refs_, order_, begin, end));
      begin = end;
    }
    parts.push_back(std::make_unique<ArenaSource>(arena_, refs_, order_, begin, end_));
    // The parts own the remaining entries now, so this source is at its end.
    next_ = end_;
    return parts;
  }

 private:
  Entry EntryAt(size_t i) const {
    const EntryRef ref = refs_->data()[i].ref;
    return {std::string(arena_->WordAt(ref)), arena_->CountAt(ref)};
  }
  // The first entry from `begin` on that `bound` does not come after.
  size_t FirstFrom(size_t begin, const Entry& bound) const {
    size_t low = begin;
    size_t high = end_;
    while (low < high) {
      const size_t mid = low + (high - low) / 2;
      const EntryRef ref = refs_->data()[mid].ref;
      if (Before(order_, arena_->WordAt(ref), arena_->CountAt(ref), bound.word, bound.count)) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    return low;
  }

  std::shared_ptr<const EntryArena> arena_;
  std::shared_ptr<const SortedRefs> refs_;
  Order order_;
  size_t next_;
  size_t end_;
  std::string_view word_;
  uint64_t count_ = 0;
};

// A k-way merge on a heap of the sources' current entries.
class MergedSource : public EntrySource {
 public:
  MergedSource(std::vector<std::unique_ptr<EntrySource>> sources, Order order)
      : sources_(std::move(sources)), order_(order) {
    heap_.reserve(sources_.size());
    pending_.reserve(sources_.size());
    // No source has been advanced yet, so all are pending and the first Next loads the heap.
    for (size_t i = 0; i < sources_.size(); ++i) pending_.push_back(i);
  }

  bool Next() override {
    // The sources of the last entry move on only now, so that its word
    // stayed where they hold it.
    for (size_t s : pending_) {
      if (sources_[s]->Next()) Push(s);
    }
    pending_.clear();
    if (heap_.empty()) return false;
    const Head first = Pop();
    word_ = first.word;
    count_ = first.count;
    pending_.push_back(first.source);
    if (order_ == Order::kAlpha) {
      // In alphabetical order equal words reach the top one after another, so their counts are
      // added into one entry. In another order they may lie apart, and each is delivered by
      // itself.
      while (!heap_.empty() && heap_.front().word == word_) {
        const Head same = Pop();
        // Tested before adding, since an unsigned sum would wrap round silently.
        if (count_ > UINT64_MAX - same.count) throw CountOverflow(same.source);
        count_ += same.count;
        pending_.push_back(same.source);
      }
    }
    return true;
  }
  std::string_view word() const override { return word_; }
  uint64_t count() const override { return count_; }

  bool CanSplit() const override {
    return std::all_of(sources_.begin(), sources_.end(),
                       [](const auto& source) { return source->CanSplit(); });
  }
  uint64_t SizeHint() const override {
    uint64_t size = 0;
    // A word held by several sources is counted once for each, so the sum can exceed the entries
    // that the merge delivers.
    for (const auto& source : sources_) size += source->SizeHint();
    return size;
  }
  std::vector<Entry> Samples(size_t n) const override {
    std::vector<Entry> all;
    for (const auto& source : sources_) {
      for (Entry& e : source->Samples(n)) all.push_back(std::move(e));
    }
    std::sort(all.begin(), all.end(), [this](const Entry& a, const Entry& b) {
      return Before(order_, a.word, a.count, b.word, b.count);
    });
    std::vector<Entry> samples;
    // Thins the sources' samples to n: two sources with 3 each give 6, of which those at 1, 3 and
    // 4 are kept. With more than n in all, the indices differ, so none is moved from twice.
    for (size_t i = 1; i <= n && all.size() > n; ++i) {
      samples.push_back(std::move(all[all.size() * i / (n + 1)]));
    }
    return samples;
  }
  std::vector<std::unique_ptr<EntrySource>> SplitAt(const std::vector<Entry>& bounds) override {
    // Piece k gathers part k of each source, and the pieces read in turn give the whole order.
    // CanSplit has to hold first: a source that returned no parts would be cleared below together
    // with its entries.
    std::vector<std::vector<std::unique_ptr<EntrySource>>> pieces(bounds.size() + 1);
    for (auto& source : sources_) {
      std::vector<std::unique_ptr<EntrySource>> parts = source->SplitAt(bounds);
      for (size_t k = 0; k < parts.size(); ++k) pieces[k].push_back(std::move(parts[k]));
    }
    sources_.clear();
    pending_.clear();
    std::vector<std::unique_ptr<EntrySource>> parts;
    for (auto& piece : pieces) parts.push_back(MergedEntries(std::move(piece), order_));
    return parts;
  }

 private:
  struct Head {
    // A view into what the source holds, good until that source moves on.
    std::string_view word;
    uint64_t count;
    size_t source;
  };

  // Whether `a` comes after `b`: the heap's order, the first on top.
  bool After(const Head& a, const Head& b) const {
    if (Before(order_, b.word, b.count, a.word, a.count)) return true;
    if (Before(order_, a.word, a.count, b.word, b.count)) return false;
    // Equal entries leave in the order of their sources, which makes the merge deterministic.
    return a.source > b.source;
  }
  void Push(size_t s) {
    heap_.push_back({sources_[s]->word(), sources_[s]->count(), s});
    std::push_heap(heap_.begin(), heap_.end(),
                   [this](const Head& a, const Head& b) { return After(a, b); });
  }
  Head Pop() {
    // The standard heap keeps its greatest element in front; with After as the comparison, that is
    // the entry that comes first.
    std::pop_heap(heap_.begin(), heap_.end(),
                  [this](const Head& a, const Head& b) { return After(a, b); });
    const Head top = heap_.back();
    heap_.pop_back();
    return top;
  }

  std::vector<std::unique_ptr<EntrySource>> sources_;
  Order order_;
  std::vector<Head> heap_;
  std::vector<size_t> pending_;  // the sources to move on at the next call
  std::string_view word_;
  uint64_t count_ = 0;
};

// Sorts [first, last) by key, whose bytes above `byte` (7 the highest) are
// equal, and equal keys by `tie`: in place, a byte at a time from the
// highest (American flag sort), and the short runs by comparison.
template <typename Tie>
void SortByKey(SortedRef* first, SortedRef* last, int byte, const Tie& tie) {
  const auto n = static_cast<size_t>(last - first);
  // Below byte 0 the keys are equal throughout and just `tie` is left to decide.
  if (n < 64 || byte < 0) {
    std::sort(first, last, [&tie](const SortedRef& a, const SortedRef& b) {
      return a.key != b.key ? a.key < b.key : tie(a, b);
    });
    return;
  }
  const unsigned shift = 8 * static_cast<unsigned>(byte);
  const auto digit = [shift](const SortedRef& r) { return (r.key >> shift) & 0xFF; };
  size_t count[256] = {};
  for (const SortedRef* p = first; p < last; ++p) ++count[digit(*p)];
  size_t start[257];
  size_t next[256];
  start[0] = 0;
  for (size_t b = 0; b < 256; ++b) {
    // Bucket b is to fill the places from start[b] up to start[b + 1], and next[b] is its first
    // place not yet settled.
    start[b + 1] = start[b] + count[b];
    next[b] = start[b];
  }
  for (size_t b = 0; b < 256; ++b) {
    // Each entry taken out of bucket b's part goes where its own bucket's
    // next place is, and the one there takes its turn.
    while (next[b] < start[b + 1]) {
      // With the digits 1 0 1 0, bucket 0 begins at 0 and bucket 1 at 2. The first entry goes to
      // place 2, the one there to place 3, and the 0 found there closes the cycle at place 0.
      SortedRef moving = first[next[b]];
      for (size_t d = digit(moving); d != b; d = digit(moving)) std::swap(moving, first[next[d]++]);
      first[next[b]++] = moving;
    }
  }
  for (size_t b = 0; b < 256; ++b) {
    // Within a bucket this byte is equal, which is what the next lower one requires. The starts
    // are used here because next has moved to the buckets' ends.
    if (count[b] > 1) SortByKey(first + start[b], first + start[b + 1], byte - 1, tie);
  }
}

}  // namespace

void SortedRefs::reserve(size_t size) {
  if (size * sizeof(SortedRef) > storage_.size())
    storage_.Resize(size * sizeof(SortedRef), nullptr);
}

void SortedRefs::Grow() {
  // Doubling keeps the number of reallocations low, and the minimum gets an empty list started.
  reserve(std::max<size_t>(2 * size_, 1024));
}

void SortRefs(const EntryArena& arena, SortedRefs& refs, Order order) {
  const auto by_word = [&arena](const SortedRef& a, const SortedRef& b) {
    return arena.WordAt(a.ref) < arena.WordAt(b.ref);
  };
  const auto by_prefix = [&](SortedRef* first, SortedRef* last) {
    // The keys are replaced, so whatever they held before is lost to the caller.
    for (SortedRef* r = first; r < last; ++r) r->key = PrefixKey(arena.WordAt(r->ref));
    SortByKey(first, last, 7, by_word);
  };
  if (order == Order::kAlpha) {
    by_prefix(refs.begin(), refs.end());
    return;
  }
  // By count first, then each run of one count by word: in place, where a
  // stable sort would take half as much memory again.
  for (SortedRef& r : refs) r.key = UINT64_MAX - arena.CountAt(r.ref);
  // Subtracting from the maximum puts high counts first: 5 has a smaller key than 3. The tie
  // leaves entries of one count in no particular order, which the loop below settles.
  SortByKey(refs.begin(), refs.end(), 7, [](const SortedRef&, const SortedRef&) { return false; });
  for (SortedRef* first = refs.begin(); first < refs.end();) {
    SortedRef* last = first + 1;
    while (last < refs.end() && last->key == first->key) ++last;
    // This overwrites the run's keys with prefixes, which is harmless because the end of the run
    // is already found and later runs still hold their counts.
    if (last - first > 1) by_prefix(first, last);
    first = last;
  }
}

std::vector<Entry> EntrySource::Samples(size_t) const {
  return {};
}

std::vector<std::unique_ptr<EntrySource>> EntrySource::SplitAt(const std::vector<Entry>&) {
  return {};
}

std::unique_ptr<EntrySource> ArenaEntries(std::shared_ptr<const EntryArena> arena, SortedRefs refs,
                                          Order order) {
  // Taken before the references are moved away.
  const size_t size = refs.size();
  return std::make_unique<ArenaSource>(
      std::move(arena), std::make_shared<const SortedRefs>(std::move(refs)), order, 0, size);
}

std::unique_ptr<EntrySource> MergedEntries(std::vector<std::unique_ptr<EntrySource>> sources,
                                           Order order) {
  return std::make_unique<MergedSource>(std::move(sources), order);
}

// Uses the source up. The words are copied, as a source's view need not outlast its next step.
std::vector<Entry> CollectEntries(EntrySource& source) {
  std::vector<Entry> entries;
  while (source.Next()) entries.push_back({std::string(source.word()), source.count()});
  return entries;
}

}  // namespace qm::words
