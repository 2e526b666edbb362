// The word splitter of cntwords alone, without the counting: how fast it
// finds the words of a text on one core.  The text is read into memory and
// split in the chunks that cntwords counts (about 1 MiB, each cut where
// ChunkEnd says), ROUNDS times; the median round gives the rate.
//
// Usage: bench_cntwords_split FILE [ROUNDS]   (default 9 rounds)
// It prints "MB/s WORDS": the rate in megabytes a second and the words of
// the text.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tools/cntwords/chunks.h"
#include "tools/cntwords/counter.h"
#include "tools/cntwords/splitter.h"

namespace {

// The pieces of `text` that the counter would count one by one.
std::vector<std::string_view> Chunks(std::string_view text) {
  std::vector<std::string_view> chunks;
  while (text.size() > qm::words::kDefaultChunkSize) {
    size_t cut = qm::words::ChunkEnd(text.data(), qm::words::kDefaultChunkSize);
    if (cut == 0) cut = text.size();
    chunks.push_back(text.substr(0, cut));
    text.remove_prefix(cut);
  }
  chunks.push_back(text);
  return chunks;
}

// The seconds that one round takes, and the words it finds.
double TimeRound(const std::vector<std::string_view>& chunks, size_t& words) {
  std::string buffer;
  words = 0;
  const auto start = std::chrono::steady_clock::now();
  for (std::string_view chunk : chunks) {
    qm::words::ForEachWord(chunk, buffer, [&words](std::string_view) { ++words; });
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "Usage: bench_cntwords_split FILE [ROUNDS]\n");
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in || in.bad()) {
    std::fprintf(stderr, "bench_cntwords_split: cannot read %s\n", argv[1]);
    return 1;
  }
  const int rounds = argc == 3 ? std::max(1, std::atoi(argv[2])) : 9;
  const std::vector<std::string_view> chunks = Chunks(text);
  size_t words = 0;
  TimeRound(chunks, words);  // the table is made, the text in the cache
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) times.push_back(TimeRound(chunks, words));
  std::sort(times.begin(), times.end());
  std::printf("%.0f %zu\n", static_cast<double>(text.size()) / 1e6 / times[times.size() / 2],
              words);
  return 0;
}
