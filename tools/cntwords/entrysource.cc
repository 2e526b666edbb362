#include "tools/cntwords/entrysource.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace qm::words {

namespace {

uint64_t PrefixKey(std::string_view word) {
  unsigned char bytes[8] = {};
  std::memcpy(bytes, word.data(), std::min<size_t>(8, word.size()));
  uint64_t key = 0;
  for (unsigned char b : bytes) key = key << 8 | b;
  return key;
}

class ArenaSource : public EntrySource {
 public:
  ArenaSource(std::shared_ptr<const EntryArena> arena, std::vector<SortedRef> refs)
      : arena_(std::move(arena)), refs_(std::move(refs)) {}

  bool Next() override {
    if (next_ == refs_.size()) return false;
    // The entries lie anywhere in the arena: fetch one well ahead.
    constexpr size_t kAhead = 16;
    if (next_ + kAhead < refs_.size()) {
      __builtin_prefetch(arena_->AddressOf(refs_[next_ + kAhead].ref));
    }
    const EntryRef ref = refs_[next_++].ref;
    word_ = arena_->WordAt(ref);
    count_ = arena_->CountAt(ref);
    return true;
  }
  std::string_view word() const override { return word_; }
  uint64_t count() const override { return count_; }

 private:
  std::shared_ptr<const EntryArena> arena_;
  std::vector<SortedRef> refs_;
  size_t next_ = 0;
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
      while (!heap_.empty() && heap_.front().word == word_) {
        const Head same = Pop();
        if (count_ > UINT64_MAX - same.count) throw CountOverflow(same.source);
        count_ += same.count;
        pending_.push_back(same.source);
      }
    }
    return true;
  }
  std::string_view word() const override { return word_; }
  uint64_t count() const override { return count_; }

 private:
  struct Head {
    std::string_view word;
    uint64_t count;
    size_t source;
  };

  // Whether `a` comes after `b`: the heap's order, the first on top.
  bool After(const Head& a, const Head& b) const {
    if (Before(order_, b.word, b.count, a.word, a.count)) return true;
    if (Before(order_, a.word, a.count, b.word, b.count)) return false;
    return a.source > b.source;
  }
  void Push(size_t s) {
    heap_.push_back({sources_[s]->word(), sources_[s]->count(), s});
    std::push_heap(heap_.begin(), heap_.end(),
                   [this](const Head& a, const Head& b) { return After(a, b); });
  }
  Head Pop() {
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

}  // namespace

void SortRefs(const EntryArena& arena, std::vector<SortedRef>& refs, Order order) {
  for (SortedRef& r : refs) r.key = PrefixKey(arena.WordAt(r.ref));
  std::sort(refs.begin(), refs.end(), [&arena](const SortedRef& a, const SortedRef& b) {
    if (a.key != b.key) return a.key < b.key;
    return arena.WordAt(a.ref) < arena.WordAt(b.ref);
  });
  if (order == Order::kAlpha) return;
  // Equal counts keep the order of their words.
  for (SortedRef& r : refs) r.key = UINT64_MAX - arena.CountAt(r.ref);
  std::stable_sort(refs.begin(), refs.end(),
                   [](const SortedRef& a, const SortedRef& b) { return a.key < b.key; });
}

std::unique_ptr<EntrySource> ArenaEntries(std::shared_ptr<const EntryArena> arena,
                                          std::vector<SortedRef> refs) {
  return std::make_unique<ArenaSource>(std::move(arena), std::move(refs));
}

std::unique_ptr<EntrySource> MergedEntries(std::vector<std::unique_ptr<EntrySource>> sources,
                                           Order order) {
  return std::make_unique<MergedSource>(std::move(sources), order);
}

std::vector<Entry> CollectEntries(EntrySource& source) {
  std::vector<Entry> entries;
  while (source.Next()) entries.push_back({std::string(source.word()), source.count()});
  return entries;
}

}  // namespace qm::words
