#include "tools/cntwords/filters.h"

namespace qm::words {

void FilterEntries(std::vector<Entry>& entries, uint64_t min_count, const StopWords& stop_words) {
  if (min_count <= 1 && stop_words.empty()) return;
  std::erase_if(entries, [&](const Entry& e) {
    return e.count < min_count || HoldsStopWord(e.word, stop_words);
  });
}

}  // namespace qm::words
