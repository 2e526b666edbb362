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
//   - the keys kept in rank order, each with the place it stands at, dealt
//     out in that order: for many ranks when few keys share one.
//
// The last pass, gap 1, is one counting sort of the range by rank.  The
// choices were measured on tables of 20001 keys.
#include "base/chainsort.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <utility>

namespace qm {

namespace {

// Dealing in rank order while no rank is held by more keys than this, and
// at most one key in this many shares its rank: the keys of a rank are put
// back in order after each pass, which costs with many ties.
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

// The keys in rank order, equal ranks in the order they stand, each with the
// place it stands at: a pass deals them out in that order, each to the next
// place of its chain, which sorts every chain stably by rank.  The rank
// order holds from pass to pass; only keys of one rank may change their
// order, and they are put back in the order they stand after each pass.
// Unlike the other ways, a pass reads and writes its tables in order.
class DealtKeys {
 public:
  // From the ranks of the keys and the first place of each rank; the
  // buffers, when given, lend their storage.
  DealtKeys(const std::vector<uint32_t>& ranks, std::vector<uint32_t> next, SortBuffers* buffers) {
    if (buffers != nullptr) {
      place_ = std::move(buffers->first);
      key_ = std::move(buffers->second);
    }
    place_.resize(ranks.size());
    key_.resize(ranks.size());
    for (size_t p = 0; p < ranks.size(); ++p) {
      const uint32_t slot = next[ranks[p]]++;
      place_[slot] = static_cast<uint32_t>(p);
      key_[slot] = static_cast<uint32_t>(p);
    }
    // next[v] is now where the keys of rank v end.
    uint32_t begin = 0;
    for (const uint32_t end : next) {
      if (end - begin == 2) {
        pairs_of_two_.push_back(begin);
      } else if (end - begin > 2) {
        ties_.emplace_back(begin, end);
      }
      begin = end;
    }
  }

  void Pass(size_t gap) {
    const size_t n = place_.size();
    const auto g = static_cast<uint32_t>(gap);
    next_.resize(gap);
    uint32_t* next = next_.data();
    for (size_t r = 0; r < gap; ++r) next[r] = static_cast<uint32_t>(r);
    if (n > 0x10000) {
      for (uint32_t& place : place_) {
        uint32_t& to = next[place % g];
        place = to;
        to += g;
      }
    } else {
      const Remainder remainder(g);
      for (uint32_t& place : place_) {
        uint32_t& to = next[remainder(place)];
        place = to;
        to += g;
      }
    }
    SortTies();
  }

  // After the last pass before gap 1: the keys' starting positions in the
  // order that pass leaves them in by rank, which is the whole sort's.
  std::vector<uint32_t> Order() { return std::move(key_); }

 private:
  // The remainder by a divisor below 2^15 of a number below 2^16, without
  // dividing: exact for numbers and divisors of 16 bits.
  class Remainder {
   public:
    explicit Remainder(uint32_t divisor)
        : divisor_(divisor), inverse_(~uint32_t{0} / divisor + 1) {}
    uint32_t operator()(uint32_t x) const {
      const uint32_t fraction = inverse_ * x;
      return static_cast<uint32_t>((uint64_t{fraction} * divisor_) >> 32);
    }

   private:
    uint32_t divisor_;
    uint32_t inverse_;
  };

  void SortTies() {
    // Most ties are of two keys: one comparison puts them back in order.
    for (const uint32_t k : pairs_of_two_) {
      if (place_[k] > place_[k + 1]) {
        std::swap(place_[k], place_[k + 1]);
        std::swap(key_[k], key_[k + 1]);
      }
    }
    for (const auto& [begin, end] : ties_) {
      if (end - begin > kSmallTie) {
        pairs_.clear();
        for (uint32_t k = begin; k < end; ++k) pairs_.emplace_back(place_[k], key_[k]);
        std::sort(pairs_.begin(), pairs_.end());
        for (uint32_t k = begin; k < end; ++k) {
          place_[k] = pairs_[k - begin].first;
          key_[k] = pairs_[k - begin].second;
        }
        continue;
      }
      for (uint32_t i = begin + 1; i < end; ++i) {
        const uint32_t place = place_[i];
        const uint32_t key = key_[i];
        uint32_t j = i;
        for (; j > begin && place_[j - 1] > place; --j) {
          place_[j] = place_[j - 1];
          key_[j] = key_[j - 1];
        }
        place_[j] = place;
        key_[j] = key;
      }
    }
  }

  std::vector<uint32_t> place_;                       // where the key of each slot stands
  std::vector<uint32_t> key_;                         // the position it started from
  std::vector<uint32_t> pairs_of_two_;                // the first slot of each rank held twice
  std::vector<std::pair<uint32_t, uint32_t>> ties_;   // slots of ranks held three times or more
  std::vector<std::pair<uint32_t, uint32_t>> pairs_;  // for sorting a large tie
  std::vector<uint32_t> next_;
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
  for (const uint32_t rank : ranks) ++places.start[rank];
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

std::vector<uint32_t> DealPasses(const std::vector<uint32_t>& ranks, std::vector<uint32_t> starts,
                                 SortBuffers* buffers) {
  DealtKeys dealt(ranks, std::move(starts), buffers);
  for (size_t gap = ranks.size() / 2; gap > 1; gap /= 2) dealt.Pass(gap);
  return dealt.Order();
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
  s.spare.resize(n);
  s.rank_start = std::move(starts);
  for (size_t p = 0; p < n; ++p) {
    s.records[p] = Records<Record>::Make(ranks[p], static_cast<uint32_t>(p));
  }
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
  // The ranks are in the records now; their table takes the result.
  return LastPass(s, std::move(ranks));
}

}  // namespace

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

}  // namespace qm
