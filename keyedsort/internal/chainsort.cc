// The halving-gap sort's order, chain pass by chain pass.
//
// The passes move records, one per key: its rank in the upper half, the
// position it started from in the lower half.  Each pass sorts every chain
// stably by rank in one of four ways, all giving the same chains:
//
//   - an insertion of each key down its chain, as the sort's own steps do:
//     cheapest while the chains are short;
//   - a counting sort of each chain, all chains in one sweep, with a counter
//     for every chain and rank: for few ranks;
//   - a counting sort of the whole range by rank (stable, so equal ranks stay
//     in position order), then a sweep that deals the records out to their
//     chains in that order: for many ranks;
//   - the keys taken in rank order, each to the next free place of its
//     chain, at the passes whose gap is odd only, and the tied keys alone
//     moved at the others: for many ranks when few keys share one.
//
// The last pass, gap 1, is one counting sort of the range by rank.  The
// choices were measured on tables of 20001 keys.
#include "keyedsort/internal/chainsort.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace qm::keyedsort_internal {

namespace {

// Moving the tied keys alone while no rank is held by more keys than this,
// and at most one key in this many shares its rank: each tied key costs work
// at every pass.
constexpr uint32_t kSmallTie = 16;
constexpr size_t kTiedShare = 4;
// Chains of at most this many keys are sorted by insertion.
constexpr size_t kShortChain = 8;
// Counting per chain while the counters (chains times ranks) stay this few.
constexpr size_t kChainCounters = 16384;
// Ranks few enough for insertion to beat counting at small gaps.
constexpr size_t kFewRanks = 64;
// With few ranks, insertion also for gaps up to this: the range is nearly in
// order by then, and counting would wait on the few counters of few chains.
constexpr size_t kInsertionGap = 9;

template <typename Record>
struct Records {
  static constexpr int kShift = static_cast<int>(sizeof(Record)) * 4;
  static constexpr Record kPositionMask = (Record{1} << kShift) - 1;

  static Record Make(uint32_t rank, uint32_t position) {
    return (static_cast<Record>(rank) << kShift) | position;
  }
  static uint32_t Rank(Record r) { return static_cast<uint32_t>(r >> kShift); }
  static uint32_t Position(Record r) { return static_cast<uint32_t>(r & kPositionMask); }
};

// The storage of one run of the passes, reused from pass to pass.
template <typename Record>
struct PassState {
  std::vector<Record> records;        // the range as the passes have left it
  std::vector<Record> spare;          // as large, for the counting sorts
  std::vector<uint32_t> counters;     // per chain and rank, or per rank
  std::vector<uint32_t> chain_ranks;  // how many of each rank each chain holds
  size_t chain_ranks_gap = 0;         // the gap of those chains (0: none)
  // For each record of `spare`, its chain: below n / 2, so as narrow as the
  // positions of the records.
  std::vector<std::conditional_t<sizeof(Record) == 4, uint16_t, uint32_t>> chains;
  std::vector<uint32_t> rank_start;  // the first place of each rank in the range
  uint32_t rank_count = 0;
};

// The sort's own steps for one gap: the record at j + gap moves down its
// chain while the one before it has a greater rank.  The moving record is
// held aside and the ones it passes move up by one gap.
template <typename Record>
void InsertionPass(PassState<Record>& s, size_t gap) {
  s.chain_ranks_gap = 0;
  Record* a = s.records.data();
  const auto n = static_cast<ptrdiff_t>(s.records.size());
  const auto g = static_cast<ptrdiff_t>(gap);
  for (ptrdiff_t i = 0; i + g < n; ++i) {
    const Record moving = a[i + g];
    // Greater than this exactly when the rank is greater than the moving one.
    const Record bound = moving | Records<Record>::kPositionMask;
    ptrdiff_t j = i;
    while (a[j] > bound) {
      a[j + g] = a[j];
      j -= g;
      if (j < 0) break;
    }
    a[j + g] = moving;
  }
}

// Every chain counted at once: position p lies in chain p mod gap, and the
// positions base .. base + gap - 1 are one of each chain.
template <typename Record>
void CountingPerChainPass(PassState<Record>& s, size_t gap) {
  const size_t n = s.records.size();
  const size_t ranks = s.rank_count;
  const Record* a = s.records.data();
  Record* b = s.spare.data();
  // A pass leaves each chain holding the same keys, so when the last pass
  // counted the chains of twice this gap, chain r of this one holds theirs
  // of chains r and r + gap together.
  std::vector<uint32_t>& held = s.chain_ranks;
  if (s.chain_ranks_gap == 2 * gap) {
    for (size_t r = 0; r < gap; ++r) {
      for (size_t v = 0; v < ranks; ++v) held[r * ranks + v] += held[(r + gap) * ranks + v];
    }
  } else {
    held.assign(gap * ranks, 0);
    for (size_t base = 0; base < n; base += gap) {
      const size_t end = std::min(gap, n - base);
      for (size_t r = 0; r < end; ++r) ++held[r * ranks + Records<Record>::Rank(a[base + r])];
    }
  }
  s.chain_ranks_gap = gap;
  s.counters.resize(gap * ranks);
  uint32_t* counters = s.counters.data();
  // Each counter becomes the position its chain's next record of that rank
  // goes to.
  for (size_t r = 0; r < gap; ++r) {
    auto at = static_cast<uint32_t>(r);
    for (size_t v = 0; v < ranks; ++v) {
      const uint32_t here = held[r * ranks + v];
      counters[r * ranks + v] = at;
      at += here * static_cast<uint32_t>(gap);
    }
  }
  for (size_t base = 0; base < n; base += gap) {
    const size_t end = std::min(gap, n - base);
    for (size_t r = 0; r < end; ++r) {
      const Record record = a[base + r];
      uint32_t& to = counters[r * ranks + Records<Record>::Rank(record)];
      b[to] = record;
      to += static_cast<uint32_t>(gap);
    }
  }
  s.records.swap(s.spare);
}

// By rank over the whole range, then dealt out to the chains: each chain
// receives its records by rank, and equal ranks in position order.
template <typename Record>
void RanksThenChainsPass(PassState<Record>& s, size_t gap) {
  s.chain_ranks_gap = 0;
  const size_t n = s.records.size();
  Record* a = s.records.data();
  Record* b = s.spare.data();
  auto* chain_of = s.chains.data();
  s.counters.assign(s.rank_start.begin(), s.rank_start.end());
  uint32_t* next = s.counters.data();
  for (size_t base = 0; base < n; base += gap) {
    const size_t end = std::min(gap, n - base);
    for (size_t r = 0; r < end; ++r) {
      const Record record = a[base + r];
      const uint32_t to = next[Records<Record>::Rank(record)]++;
      b[to] = record;
      chain_of[to] = static_cast<std::remove_pointer_t<decltype(chain_of)>>(r);
    }
  }
  const auto g = static_cast<uint32_t>(gap);
  s.counters.resize(gap);
  next = s.counters.data();
  for (size_t r = 0; r < gap; ++r) next[r] = static_cast<uint32_t>(r);
  for (size_t k = 0; k < n; ++k) {
    uint32_t& to = next[chain_of[k]];
    a[to] = b[k];
    to += g;
  }
}

// Gap 1: the range stably by rank.
template <typename Record>
std::vector<uint32_t> LastPass(PassState<Record>& s, std::vector<uint32_t> from) {
  const size_t n = s.records.size();
  const Record* a = s.records.data();
  from.resize(n);
  uint32_t* next = s.rank_start.data();
  for (size_t p = 0; p < n; ++p) {
    from[next[Records<Record>::Rank(a[p])]++] = Records<Record>::Position(a[p]);
  }
  return from;
}

// The remainder by a divisor below 2^15 of a number below 2^16, without
// dividing: exact for numbers and divisors of 16 bits.
class Remainder {
 public:
  explicit Remainder(uint32_t divisor) : divisor_(divisor), inverse_(~uint32_t{0} / divisor + 1) {}
  uint32_t operator()(uint32_t x) const {
    const uint32_t fraction = inverse_ * x;
    return static_cast<uint32_t>((uint64_t{fraction} * divisor_) >> 32);
  }

 private:
  uint32_t divisor_;
  uint32_t inverse_;
};

// The remainder for places of 17 bits and more.
class Modulo {
 public:
  explicit Modulo(uint32_t divisor) : divisor_(divisor) {}
  uint32_t operator()(uint32_t x) const { return x % divisor_; }

 private:
  uint32_t divisor_;
};

// Counting the chains at every pass of a run would cost a step for every
// key at each; the counts of one gap serve this many passes after it (at the
// k-th, chain c gathers the chains c, c + gap, ... of 2^k of the counted ones).
constexpr size_t kCountedEvery = 4;

// One tied key while its rank is worked on.
struct TiedKey {
  uint32_t start;  // its place when the run began: it fixes the key's chain for the run
  uint32_t place;  // its place after the passes so far
  uint32_t key;    // the position it started from
  uint64_t order;  // what it is sorted by among the tied keys
};

// The passes on the keys in rank order, the keys of each rank in the slots
// given by the ties.
//
// A pass with an even gap is followed by one with half its gap, whose chains
// each join two of its own: what the pass does to the order within a chain
// is undone by the next pass for keys of different ranks, and only the order
// of equal keys carries on.  So in a run of passes up to one whose gap is odd,
// only the tied keys move pass by pass; each needs the number of lesser keys
// in its chain, which counters of the chains, advanced for every key in rank
// order, hold when its rank is reached.  The odd pass that ends a run moves
// every key (the next run's chains are not made of its own): in rank order,
// each goes to the next free place of its chain, which sorts the chains
// stably by rank.  A key's way through all the runs depends only on keys of
// lesser rank, so one sweep in rank order takes every key through them all,
// and the places of untied keys need not be kept.
template <typename Mod>
class TiePasses {
 public:
  TiePasses(uint32_t* order, size_t n, const std::vector<TiedSlots>& ties)
      : order_(order), n_(n), ties_(ties) {
    // The passes, and the counters: one per chain for each counted pass and
    // each pass of every key.
    size_t size = 0;
    size_t in_run = 0;
    for (size_t gap = n / 2; gap > 1; gap /= 2) {
      Pass pass{static_cast<uint32_t>(gap), Mod(static_cast<uint32_t>(gap))};
      pass.all_keys = gap % 2 == 1 && gap / 2 > 1;
      if (pass.all_keys) {
        in_run = 0;
      } else if (in_run++ % kCountedEvery == 0) {
        pass.counted = true;
      }
      if (pass.all_keys || pass.counted) {
        pass.offset = size;
        size += gap;
      }
      passes_.push_back(pass);
    }
    counters_.resize(size);
    uint32_t* storage = counters_.data();
    size_t by = 0;
    for (size_t j = 0; j < passes_.size(); ++j) {
      Pass& pass = passes_[j];
      if (pass.counted) by = j;
      pass.by = by;
      if (pass.all_keys) {
        for (uint32_t c = 0; c < pass.gap; ++c) storage[pass.offset + c] = c;
      } else if (pass.counted) {
        std::fill(storage + pass.offset, storage + pass.offset + pass.gap, 0u);
      }
      if (pass.all_keys || pass.counted) {
        steps_.push_back(
            {pass.mod, storage + pass.offset, pass.all_keys ? pass.gap : 1u, pass.all_keys});
      }
    }
  }

  void Run() {
    size_t k = 0;
    for (const TiedSlots& tie : ties_) {
      Untied(k, tie.begin);
      Tie(tie);
      k = tie.end;
    }
    Untied(k, n_);
  }

 private:
  struct Pass {
    uint32_t gap;
    Mod mod;
    bool all_keys = false;  // the last of a run: every key moves
    bool counted = false;   // its chains are counted
    size_t offset = 0;      // of its counters
    size_t by = 0;          // the counted pass whose counters serve it
  };
  // What each key does at a counted pass or a pass of every key: its counter
  // grows by one, or it takes the next free place of its chain.
  struct Step {
    Mod mod;
    uint32_t* counters;
    uint32_t advance;
    bool moves;
  };

  // The keys of the slots begin .. end - 1, each of its own rank.  They go
  // through the steps a block at a time, so that a step's loop has no key
  // waiting on the one before.
  void Untied(size_t begin, size_t end) {
    constexpr size_t kBlock = 256;
    std::array<uint32_t, kBlock> places;
    for (size_t k = begin; k < end; k += kBlock) {
      const size_t count = std::min(kBlock, end - k);
      std::copy(order_ + k, order_ + k + count, places.begin());
      for (const Step& step : steps_) {
        uint32_t* counters = step.counters;
        const Mod mod = step.mod;
        if (step.moves) {
          const uint32_t advance = step.advance;
          for (size_t i = 0; i < count; ++i) {
            uint32_t& next = counters[mod(places[i])];
            places[i] = next;
            next += advance;
          }
        } else {
          for (size_t i = 0; i < count; ++i) ++counters[mod(places[i])];
        }
      }
    }
  }

  // The lesser keys of chain c of pass j, from the counts of its counted pass.
  uint32_t Lesser(const Pass& pass, uint32_t c) const {
    const Pass& by = passes_[pass.by];
    const uint32_t* chain = counters_.data() + by.offset + c;
    uint32_t lesser = 0;
    for (uint32_t q = 0; q < by.gap; q += pass.gap) lesser += chain[q];
    return lesser;
  }

  // The keys of one rank through every pass.
  void Tie(const TiedSlots& tie) {
    tied_.clear();
    for (uint32_t k = tie.begin; k < tie.end; ++k) {
      tied_.push_back({order_[k], order_[k], order_[k], 0});
    }
    size_t run = 0;  // the first pass of the run
    for (size_t j = 0; j < passes_.size(); ++j) {
      const Pass& pass = passes_[j];
      if (!pass.all_keys) {
        TiedPass(pass);
        continue;
      }
      EndRun(run, j);
      SortTied([](const TiedKey& t) { return uint64_t{t.place}; });
      for (TiedKey& t : tied_) {
        uint32_t& next = counters_[pass.offset + pass.mod(t.place)];
        t.place = next;
        next += pass.gap;
        t.start = t.place;
      }
      run = j + 1;
    }
    EndRun(run, passes_.size());
    // Gap 1: the keys in the order of their places.
    SortTied([](const TiedKey& t) { return uint64_t{t.place}; });
    for (size_t m = 0; m < tied_.size(); ++m) order_[tie.begin + m] = tied_[m].key;
  }

  // A pass of an even gap, or the last, on the tied keys alone: each goes to
  // the place in its chain after the lesser keys and the tied keys before it.
  void TiedPass(const Pass& pass) {
    if (tied_.size() == 2) {
      TiedKey& a = tied_[0];
      TiedKey& b = tied_[1];
      const uint32_t ca = pass.mod(a.place);
      const uint32_t cb = pass.mod(b.place);
      const uint32_t first = ca + pass.gap * Lesser(pass, ca);
      if (ca != cb) {
        a.place = first;
        b.place = cb + pass.gap * Lesser(pass, cb);
      } else if (a.place < b.place) {
        a.place = first;
        b.place = first + pass.gap;
      } else {
        b.place = first;
        a.place = first + pass.gap;
      }
      return;
    }
    // By chain, then by place: the keys of a chain in their order.
    SortTied([&pass](const TiedKey& t) { return (uint64_t{pass.mod(t.place)} << 32) | t.place; });
    for (size_t m = 0; m < tied_.size();) {
      const auto c = static_cast<uint32_t>(tied_[m].order >> 32);
      uint32_t lesser = Lesser(pass, c);
      for (; m < tied_.size() && (tied_[m].order >> 32) == c; ++m, ++lesser) {
        tied_[m].place = c + pass.gap * lesser;
      }
    }
  }

  // The tied keys join the counts of the counted passes first .. end - 1.
  void EndRun(size_t first, size_t end) {
    for (size_t j = first; j < end; ++j) {
      const Pass& pass = passes_[j];
      if (!pass.counted) continue;
      for (const TiedKey& t : tied_) ++counters_[pass.offset + pass.mod(t.start)];
    }
  }

  // The tied keys by what `by` gives: most ties are of two or three keys.
  template <typename By>
  void SortTied(By by) {
    for (TiedKey& t : tied_) t.order = by(t);
    const size_t m = tied_.size();
    if (m > kSmallTie) {
      std::sort(tied_.begin(), tied_.end(),
                [](const TiedKey& a, const TiedKey& b) { return a.order < b.order; });
      return;
    }
    for (size_t i = 1; i < m; ++i) {
      const TiedKey t = tied_[i];
      size_t j = i;
      for (; j > 0 && tied_[j - 1].order > t.order; --j) tied_[j] = tied_[j - 1];
      tied_[j] = t;
    }
  }

  uint32_t* order_;
  size_t n_;
  const std::vector<TiedSlots>& ties_;
  std::vector<Pass> passes_;
  std::vector<Step> steps_;
  std::vector<uint32_t> counters_;
  std::vector<TiedKey> tied_;
};

ChainPass Choose(size_t n, size_t gap, uint32_t ranks) {
  if ((n + gap - 1) / gap <= kShortChain) return ChainPass::Insertion;
  if (ranks <= kFewRanks && gap <= kInsertionGap) return ChainPass::Insertion;
  if (gap * ranks <= kChainCounters) return ChainPass::CountingPerChain;
  return ChainPass::RanksThenChains;
}

// The first place of each rank in the order of the range, and how the keys
// share their ranks.
struct RankPlaces {
  std::vector<uint32_t> start;
  uint32_t largest_tie = 0;  // the most keys that share a rank
  size_t tied = 0;           // the keys that share their rank with another
};

RankPlaces PlaceRanks(const std::vector<uint32_t>& ranks, uint32_t rank_count) {
  RankPlaces places;
  places.start.assign(rank_count, 0);
  if (rank_count <= kFewRanks) {
    // Four tables in turn, so that a count does not wait on the one before:
    // with few ranks most keys follow one of their own.
    std::array<std::array<uint32_t, kFewRanks>, 4> counts{};
    for (size_t p = 0; p < ranks.size(); ++p) ++counts[p % 4][ranks[p]];
    for (uint32_t v = 0; v < rank_count; ++v) {
      places.start[v] = counts[0][v] + counts[1][v] + counts[2][v] + counts[3][v];
    }
  } else {
    for (const uint32_t rank : ranks) ++places.start[rank];
  }
  uint32_t at = 0;
  for (uint32_t& start : places.start) {
    const uint32_t here = start;
    places.largest_tie = std::max(places.largest_tie, here);
    if (here > 1) places.tied += here;
    start = at;
    at += here;
  }
  return places;
}

std::vector<uint32_t> DealPasses(const std::vector<uint32_t>& ranks, std::vector<uint32_t> next,
                                 SortBuffers* buffers) {
  const size_t n = ranks.size();
  std::vector<uint32_t> order;
  if (buffers != nullptr) order = std::move(buffers->first);
  order.resize(n);
  for (size_t p = 0; p < n; ++p) order[next[ranks[p]]++] = static_cast<uint32_t>(p);
  // next[v] is now where the keys of rank v end.
  std::vector<TiedSlots> ties;
  uint32_t begin = 0;
  for (const uint32_t end : next) {
    if (end - begin > 1) ties.push_back({begin, end});
    begin = end;
  }
  OrderTies(order.data(), n, ties);
  return order;
}

// Every pass but the last on the records of s, then the last into `free`
// (room for n, or none when the spare table is free at the end).
template <typename Record>
std::vector<uint32_t> PassesOnRecords(PassState<Record>& s, std::vector<uint32_t> free,
                                      bool spare_is_free, ChainPass how) {
  const size_t n = s.records.size();
  const uint32_t rank_count = s.rank_count;
  s.spare.resize(n);
  for (size_t gap = n / 2; gap > 1; gap /= 2) {
    switch (how == ChainPass::Chosen ? Choose(n, gap, rank_count) : how) {
      case ChainPass::Insertion:
        InsertionPass(s, gap);
        break;
      case ChainPass::CountingPerChain:
        CountingPerChainPass(s, gap);
        break;
      default:
        if (s.chains.empty()) s.chains.resize(n);
        RanksThenChainsPass(s, gap);
        break;
    }
  }
  // After the passes the spare table holds nothing of use.
  if constexpr (std::is_same_v<Record, uint32_t>) {
    if (spare_is_free) return LastPass(s, std::move(s.spare));
  }
  return LastPass(s, std::move(free));
}

template <typename Record>
std::vector<uint32_t> RunPasses(std::vector<uint32_t> ranks, uint32_t rank_count,
                                std::vector<uint32_t> starts, ChainPass how, SortBuffers* buffers) {
  const size_t n = ranks.size();
  PassState<Record> s;
  if constexpr (std::is_same_v<Record, uint32_t>) {
    if (buffers != nullptr) {
      s.records = std::move(buffers->first);
      s.spare = std::move(buffers->second);
    }
  }
  s.rank_count = rank_count;
  s.records.resize(n);
  s.rank_start = std::move(starts);
  for (size_t p = 0; p < n; ++p) {
    s.records[p] = Records<Record>::Make(ranks[p], static_cast<uint32_t>(p));
  }
  // The ranks are in the records now: their table serves as the spare one
  // when that is as wide, and takes the result otherwise.
  std::vector<uint32_t> free = std::move(ranks);
  bool spare_is_free = false;
  if constexpr (std::is_same_v<Record, uint32_t>) {
    if (s.spare.empty()) {
      s.spare = std::move(free);
      spare_is_free = true;
    }
  }
  return PassesOnRecords(s, std::move(free), spare_is_free, how);
}

}  // namespace

bool FewTies(size_t n, const std::vector<TiedSlots>& ties) {
  size_t tied = 0;
  for (const TiedSlots& tie : ties) {
    if (tie.end - tie.begin > kSmallTie) return false;
    tied += tie.end - tie.begin;
  }
  return tied <= n / kTiedShare;
}

void OrderTies(uint32_t* order, size_t n, const std::vector<TiedSlots>& ties) {
  if (ties.empty()) return;
  if (n <= 0x10000) {
    TiePasses<Remainder>(order, n, ties).Run();
  } else {
    TiePasses<Modulo>(order, n, ties).Run();
  }
}

void OrderManyTies(std::vector<uint32_t>& order, const std::vector<TiedSlots>& ties) {
  const size_t n = order.size();
  if (ties.empty()) return;
  // Each rank's keys fill the slots of its tie, or one slot.
  std::vector<uint32_t> starts;
  auto tie = ties.begin();
  if (n > 0x10000) {
    std::vector<uint32_t> ranks(n);
    uint32_t rank = 0;
    for (size_t k = 0; k < n; ++rank) {
      const size_t end = tie != ties.end() && tie->begin == k ? (tie++)->end : k + 1;
      for (; k < end; ++k) ranks[order[k]] = rank;
    }
    order = HalvingGapOrder(std::move(ranks), rank);
    return;
  }
  // Ranks and positions in 16 bits each; the slots' table is free once the
  // records are made, and serves as the spare one.
  size_t tied = 0;
  for (const TiedSlots& t : ties) tied += t.end - t.begin;
  PassState<uint32_t> s;
  s.records.resize(n);
  s.rank_start.reserve(n - tied + ties.size());
  for (size_t k = 0; k < n;) {
    const auto rank = static_cast<uint32_t>(s.rank_start.size());
    s.rank_start.push_back(static_cast<uint32_t>(k));
    const size_t end = tie != ties.end() && tie->begin == k ? (tie++)->end : k + 1;
    for (; k < end; ++k) s.records[order[k]] = Records<uint32_t>::Make(rank, order[k]);
  }
  s.rank_count = static_cast<uint32_t>(s.rank_start.size());
  s.spare = std::move(order);
  order = PassesOnRecords(s, {}, true, ChainPass::Chosen);
}

std::vector<uint32_t> HalvingGapOrder(std::vector<uint32_t> ranks, uint32_t rank_count,
                                      ChainPass how, SortBuffers* buffers) {
  const size_t n = ranks.size();
  if (rank_count == n) {
    // No two keys equal: each goes to the place of its rank.
    std::vector<uint32_t> from;
    if (buffers != nullptr) from = std::move(buffers->first);
    from.resize(n);
    for (size_t p = 0; p < n; ++p) from[ranks[p]] = static_cast<uint32_t>(p);
    return from;
  }
  RankPlaces places = PlaceRanks(ranks, rank_count);
  const bool small_ties = places.largest_tie <= kSmallTie && places.tied <= n / kTiedShare;
  if (how == ChainPass::DealtByRank || (how == ChainPass::Chosen && small_ties)) {
    return DealPasses(ranks, std::move(places.start), buffers);
  }
  // Ranks and positions in 16 bits each while they fit.
  if (n <= 0x10000) {
    return RunPasses<uint32_t>(std::move(ranks), rank_count, std::move(places.start), how, buffers);
  }
  return RunPasses<uint64_t>(std::move(ranks), rank_count, std::move(places.start), how, buffers);
}

}  // namespace qm::keyedsort_internal
