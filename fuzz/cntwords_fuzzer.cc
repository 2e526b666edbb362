// The word splitter and the n-grams of cntwords over arbitrary bytes,
// against the slow reference built on ICU's own UTF-8 decoding and UTF-16
// case mapping (testing/cntwords_reference.h); a chunk cut where ChunkEnd
// says changes no word, one cut where LineChunkEnd says no n-gram, and one
// cut where RuleChunkEnd says no word under the other word rules.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "testing/cntwords_reference.h"
#include "tools/cntwords/chunks.h"
#include "tools/cntwords/ngrams.h"
#include "tools/cntwords/splitter.h"
#include "tools/cntwords/wordfinder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> words = qm::words::SplitWords(text);
  FUZZ_CHECK(words == qm::reference::CntwordsWords(text));
  // A chunk of any prefix, cut where ChunkEnd says, splits into the same
  // words as the text read whole.
  const size_t prefix = size == 0 ? 0 : data[0] % (size + 1);
  const size_t cut = qm::words::ChunkEnd(text.data(), prefix);
  if (cut != 0) {
    std::vector<std::string> parts = qm::words::SplitWords(text.substr(0, cut));
    for (std::string& word : qm::words::SplitWords(text.substr(cut))) parts.push_back(word);
    FUZZ_CHECK(parts == words);
  }
  // The n-grams, n from 1 to 4 as the last byte says; a chunk cut where
  // LineChunkEnd says gives the same.
  const size_t n = size == 0 ? 1 : data[size - 1] % 4 + 1;
  const std::vector<std::string> ngrams = qm::words::SplitNgrams(text, n);
  FUZZ_CHECK(ngrams == qm::reference::CntwordsNgrams(text, n));
  const size_t line_cut = qm::words::LineChunkEnd(text.data(), prefix);
  if (line_cut != 0) {
    std::vector<std::string> parts = qm::words::SplitNgrams(text.substr(0, line_cut), n);
    for (std::string& ngram : qm::words::SplitNgrams(text.substr(line_cut), n)) {
      parts.push_back(ngram);
    }
    FUZZ_CHECK(parts == ngrams);
  }
  const size_t rule_cut = qm::words::RuleChunkEnd(text.data(), prefix);
  for (qm::words::WordRule rule :
       {qm::words::WordRule{qm::words::Segmentation::kUax29, qm::words::Normalization::kNone},
        qm::words::WordRule{qm::words::Segmentation::kRuns, qm::words::Normalization::kNfkc},
        qm::words::WordRule{qm::words::Segmentation::kUax29, qm::words::Normalization::kNfc}}) {
    qm::words::WordFinder finder(rule);
    const std::vector<std::string> whole = finder.Words(text);
    if (rule_cut == 0) continue;
    std::vector<std::string> parts = finder.Words(text.substr(0, rule_cut));
    for (std::string& word : finder.Words(text.substr(rule_cut))) parts.push_back(word);
    FUZZ_CHECK(parts == whole);
  }
  return 0;
}
