// The order the halving-gap Shell sort leaves a range in, computed from the
// ranks of its keys without making its exchanges one by one.
//
// A pass with gap g is an insertion sort of each chain of positions r, r + g,
// r + 2g, ...: a key moves down its chain only past keys strictly greater, so
// the pass sorts each chain stably.  The whole sort is therefore a stable sort
// of every chain for g = n div 2, n div 4, ..., 2, then one stable sort of the
// range.  Keys with no equal end in their sorted places whatever the passes
// did, so the passes are only run when some keys are equal.
//
// A part of the keyed sort: only keyedsort/ includes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm::keyedsort_internal {

// How a pass sorts its chains.  Chosen picks, pass by pass, the way measured
// to be fastest for the chains' length and the number of ranks; the others
// make every pass (but the last, always a counting sort) one way.
enum class ChainPass { Chosen, Insertion, CountingPerChain, RanksThenChains, DealtByRank };

// Two tables of 32-bit numbers that the steps of a sort hand on to one
// another, so that memory touched once serves again (each fresh page costs a
// fault).  Their sizes and contents are of no meaning between steps.
struct SortBuffers {
  std::vector<uint32_t> first;
  std::vector<uint32_t> second;
};

// The slots begin .. end - 1, in the order of the keys by rank, of a rank
// that two keys or more share.
struct TiedSlots {
  uint32_t begin;
  uint32_t end;
};

// Whether the ties are few enough for OrderTies: no more keys in one than a
// few, and a small share of all keys tied.
bool FewTies(size_t n, const std::vector<TiedSlots>& ties);

// order[k], k < n: the starting position of the key in slot k, the keys in
// order of rank (those of one rank in any order); ties: the slots of every
// rank held more than once, in order.  Puts the keys of each tie in the order
// the sort leaves them in, so that order[k] is the position whose key the
// sort brings to k.  Costs one sweep over the keys, with a step for each
// pass of an odd gap (and a few more), and work for every tied key at every
// pass: for few ties.
void OrderTies(uint32_t* order, size_t n, const std::vector<TiedSlots>& ties);

// The same as OrderTies for any ties: order (n keys) is used up and holds
// the result after.  Its storage serves the passes, and the ranks are taken
// from the slots, so no table of ranks is made.
void OrderManyTies(std::vector<uint32_t>& order, const std::vector<TiedSlots>& ties);

// ranks[p]: the rank of the key at position p, from 0 to rank_count - 1
// (equal keys share a rank; a rank below another sorts first).  Returns, for
// each place k, the position whose key the sort brings to k.  The table of
// ranks is used up; buffers, when given, lend the passes their storage.
std::vector<uint32_t> HalvingGapOrder(std::vector<uint32_t> ranks, uint32_t rank_count,
                                      ChainPass how = ChainPass::Chosen,
                                      SortBuffers* buffers = nullptr);

}  // namespace qm::keyedsort_internal
