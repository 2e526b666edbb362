// The order the halving-gap Shell sort leaves a range in, computed from the
// ranks of its keys without making its exchanges one by one.
//
// A pass with gap g is an insertion sort of each chain of positions r, r + g,
// r + 2g, ...: a key moves down its chain only past keys strictly greater, so
// the pass sorts each chain stably.  The whole sort is therefore a stable sort
// of every chain for g = n div 2, n div 4, ..., 2, then one stable sort of the
// range.  Keys with no equal end in their sorted places whatever the passes
// did, so the passes are only run when some keys are equal.
#pragma once

#include <cstdint>
#include <vector>

namespace qm {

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

// ranks[p]: the rank of the key at position p, from 0 to rank_count - 1
// (equal keys share a rank; a rank below another sorts first).  Returns, for
// each place k, the position whose key the sort brings to k.  The table of
// ranks is used up; buffers, when given, lend the passes their storage.
std::vector<uint32_t> HalvingGapOrder(std::vector<uint32_t> ranks, uint32_t rank_count,
                                      ChainPass how = ChainPass::Chosen,
                                      SortBuffers* buffers = nullptr);

}  // namespace qm
