// Microbenchmarks of the helpers every tool spends its time in, so that a
// change to one of them can be judged without the noise of whole processes.
// Each works on a table-sized input made here (20001 entries or words); the
// files are written to a fresh folder under the temporary directory.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/ascii.h"
#include "core/strings.h"
#include "core/texttable.h"
#include "engine/countfile.h"
#include "engine/wordindex.h"
#include "engine/words.h"
#include "files/linefiles.h"
#include "keyedsort/keyedsort.h"
#include "testing/testing.h"

namespace {

constexpr int kEntries = 20001;

// A fixed sequence of pseudo-random numbers (SplitMix64).
uint64_t NextRandom(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

std::string MixedCaseWord(uint64_t& state) {
  const int length = 2 + static_cast<int>(NextRandom(state) % 10);
  std::string word;
  for (int i = 0; i < length; ++i) {
    const uint64_t r = NextRandom(state);
    const char letter = static_cast<char>('a' + r % 26);
    word += (r >> 8) % 3 == 0 ? static_cast<char>(letter - 'a' + 'A') : letter;
  }
  return word;
}

// A word table as the tools hold one: texts by reference, counts beside.
struct Tables {
  qm::TextTable words;
  std::vector<int16_t> counts;
};

const Tables& EntryTables() {
  static const Tables tables = [] {
    Tables t;
    uint64_t state = 20001;
    for (int i = 0; i < kEntries; ++i) {
      t.words.Add(MixedCaseWord(state));
      t.counts.push_back(static_cast<int16_t>(1 + NextRandom(state) % 5));
    }
    return t;
  }();
  return tables;
}

// The folder of the input files, made once, removed at exit.
const std::string& Folder() {
  static const qm::testing::ScratchFolder folder("qm-bench");
  return folder.path();
}

// A count file of kEntries entries "word, count" with CR LF line ends.
const std::string& CountFileName() {
  static const std::string name = [] {
    const Tables& t = EntryTables();
    std::string bytes;
    for (size_t i = 0; i < t.words.size(); ++i) {
      bytes.append(t.words[i]);
      bytes += ", " + std::to_string(t.counts[i]) + "\r\n";
    }
    const std::string path = Folder() + "/words.cnt";
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }();
  return name;
}

// Lines of text holding kEntries words in all, 12 words a line.
const std::vector<std::string>& TextLines() {
  static const std::vector<std::string> lines = [] {
    const Tables& t = EntryTables();
    std::vector<std::string> result;
    std::string line;
    for (size_t i = 0; i < t.words.size(); ++i) {
      if (!line.empty()) line += i % 7 == 0 ? ", " : " ";
      line += t.words[i];
      if (i % 12 == 11) result.push_back(std::move(line)), line.clear();
    }
    if (!line.empty()) result.push_back(line);
    return result;
  }();
  return lines;
}

void BM_ReadLine(benchmark::State& state) {
  const std::string& name = CountFileName();
  std::string line;
  int64_t lines = 0;
  for (auto _ : state) {
    qm::OpenFile(1, name, qm::FileMode::Reading);
    while (!qm::AtEndOfData(1)) {
      qm::ReadLine(1, line);
      ++lines;
    }
    qm::CloseFile(1);
  }
  state.SetItemsProcessed(lines);
}
BENCHMARK(BM_ReadLine)->Unit(benchmark::kMicrosecond);

void BM_ReadCountEntry(benchmark::State& state) {
  const std::string& name = CountFileName();
  std::string word;
  int16_t count = 0;
  int64_t entries = 0;
  for (auto _ : state) {
    qm::OpenFile(1, name, qm::FileMode::Reading);
    while (!qm::AtEndOfData(1)) {
      if (qm::ReadCountEntry(1, word, count)) ++entries;
    }
    qm::CloseFile(1);
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(entries);
}
BENCHMARK(BM_ReadCountEntry)->Unit(benchmark::kMicrosecond);

// The whole file into a fresh table, as the tools read it.
void BM_ReadCountEntries(benchmark::State& state) {
  const std::string& name = CountFileName();
  for (auto _ : state) {
    qm::CountTable table(qm::WordTableBound);
    qm::OpenFile(1, name, qm::FileMode::Reading);
    qm::ReadCountEntries(1, table);
    qm::CloseFile(1);
    benchmark::DoNotOptimize(table.counts.data());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ReadCountEntries)->Unit(benchmark::kMicrosecond);

// The whole table as the sort writes it.  The output is the null device, which
// is written directly and takes the bytes at once: what is timed is the
// assembling of the lines, not the file system's work.
void BM_WriteCountEntries(benchmark::State& state) {
  const Tables& t = EntryTables();
  for (auto _ : state) {
    qm::OpenFile(1, "/dev/null", qm::FileMode::Writing);
    qm::WriteCountEntries(1, t.words, t.counts, t.words.size(), qm::CountLayout::PrintedNumber);
    qm::CloseFile(1);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_WriteCountEntries)->Unit(benchmark::kMicrosecond);

void BM_ExtractLineWords(benchmark::State& state) {
  const std::vector<std::string>& lines = TextLines();
  std::vector<std::string_view> words;
  int64_t found = 0;
  for (auto _ : state) {
    for (const std::string& line : lines) {
      qm::ExtractLineWords(line, words);
      found += static_cast<int64_t>(words.size());
    }
  }
  state.SetItemsProcessed(found);
}
BENCHMARK(BM_ExtractLineWords)->Unit(benchmark::kMicrosecond);

// The upper-cased words of the text lines, as counting meets them: 20001
// words, many met more than once.  Each is followed by eight bytes of its
// store, as the words of a line are, so that WordHash may read them.
const std::vector<std::string_view>& UpperCasedWords() {
  static const std::string store = [] {
    std::string result;
    std::vector<std::string_view> line_words;
    size_t count = 0;
    for (const std::string& line : TextLines()) {
      qm::ExtractLineWords(line, line_words);
      for (const std::string_view word : line_words) {
        // Two letters of three words in four: repeats, as real text has.
        for (const char c : count++ % 4 == 3 ? word : word.substr(0, 2)) {
          result += qm::AsciiUpper(c);
        }
        result += '\n';
      }
    }
    return result + std::string(8, '\n');
  }();
  static const std::vector<std::string_view> words = [] {
    std::vector<std::string_view> result;
    for (size_t at = 0, end; (end = store.find('\n', at)) != std::string::npos && end > at;
         at = end + 1) {
      result.emplace_back(store.data() + at, end - at);
    }
    return result;
  }();
  return words;
}

// Counting every word in a fresh index, and the same with the standard
// library's node-based map as the peer.
void BM_CountInWordIndex(benchmark::State& state) {
  const std::vector<std::string_view>& words = UpperCasedWords();
  for (auto _ : state) {
    qm::WordIndex index;
    qm::TextTable distinct;
    std::vector<int16_t> counts;
    for (const std::string_view word : words) {
      const auto [place, added] = index.Insert(word, qm::WordHash(word), distinct);
      if (added) {
        counts.push_back(1);
      } else {
        ++counts[place];
      }
    }
    benchmark::DoNotOptimize(counts.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(words.size()));
}
BENCHMARK(BM_CountInWordIndex)->Unit(benchmark::kMicrosecond);

void BM_CountInUnorderedMap(benchmark::State& state) {
  static const std::vector<std::string> words(UpperCasedWords().begin(), UpperCasedWords().end());
  for (auto _ : state) {
    std::unordered_map<std::string, size_t> index;
    std::vector<std::string> distinct;
    std::vector<int16_t> counts;
    for (const std::string& word : words) {
      const auto [at, added] = index.try_emplace(word, distinct.size());
      if (added) {
        distinct.push_back(word);
        counts.push_back(1);
      } else {
        ++counts[at->second];
      }
    }
    benchmark::DoNotOptimize(counts.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(words.size()));
}
BENCHMARK(BM_CountInUnorderedMap)->Unit(benchmark::kMicrosecond);

// Each iteration sorts a fresh copy of the table; the copy is made with the
// clock stopped (and timed apart, BM_CopyTables).
void BM_CopyTables(benchmark::State& state) {
  const Tables& t = EntryTables();
  for (auto _ : state) {
    Tables copy = t;
    benchmark::DoNotOptimize(copy.words.elements().data());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_CopyTables)->Unit(benchmark::kMicrosecond);

// Sorts a fresh copy of `t` each iteration, alphabetically or by frequency.
void SortCopies(benchmark::State& state, const Tables& t, bool alphabetic) {
  for (auto _ : state) {
    state.PauseTiming();
    Tables copy = t;
    state.ResumeTiming();
    if (alphabetic) {
      qm::SortWithTags(copy.words, 0, 0, &copy.counts, qm::SortOrder::Ascending,
                       qm::AsciiUpperCollation());
    } else {
      qm::SortWithTags(copy.counts, 0, 0, &copy.words, qm::SortOrder::Descending);
    }
    benchmark::DoNotOptimize(copy.words.elements().data());
    benchmark::DoNotOptimize(copy.counts.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(t.counts.size()));
}

void BM_SortWithTagsAlphabetic(benchmark::State& state) {
  SortCopies(state, EntryTables(), true);
}
BENCHMARK(BM_SortWithTagsAlphabetic)->Unit(benchmark::kMicrosecond);

void BM_SortWithTagsFrequency(benchmark::State& state) {
  SortCopies(state, EntryTables(), false);
}
BENCHMARK(BM_SortWithTagsFrequency)->Unit(benchmark::kMicrosecond);

void BM_NumberToTextInt16(benchmark::State& state) {
  std::string out;
  for (auto _ : state) {
    for (int x = -32768; x <= 32767; x += 7) {
      out.clear();
      qm::AppendNumberText(out, static_cast<int16_t>(x));
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * (65536 / 7 + 1));
}
BENCHMARK(BM_NumberToTextInt16)->Unit(benchmark::kMicrosecond);

void BM_NumberToTextSingle(benchmark::State& state) {
  uint64_t seed = 7;
  std::vector<float> values;
  for (int i = 0; i < 4096; ++i) {
    const uint64_t r = NextRandom(seed);
    values.push_back(static_cast<float>(r % 2000000) / 7.0f * ((r >> 32) % 2 ? 1e-3f : 1e6f));
  }
  for (auto _ : state) {
    for (const float x : values) benchmark::DoNotOptimize(qm::NumberToText(x));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_NumberToTextSingle)->Unit(benchmark::kMicrosecond);

}  // namespace

// The sorts of the adversarial order that bench_generate writes (the file
// named by QM_ADVERSARIAL_CNT, as scripts/bench sets it): the same limits
// hold for it as for a shuffled table.
const Tables* AdversarialTables() {
  static const Tables* tables = []() -> const Tables* {
    const char* path = std::getenv("QM_ADVERSARIAL_CNT");
    if (path == nullptr) return nullptr;
    qm::CountTable table(qm::WordTableBound);
    qm::OpenFile(1, path, qm::FileMode::Reading);
    qm::ReadCountEntries(1, table);
    qm::CloseFile(1);
    return new Tables{table.words, table.counts};
  }();
  return tables;
}

void BM_SortWithTagsAlphabeticAdversarial(benchmark::State& state) {
  const Tables* t = AdversarialTables();
  if (t == nullptr) return state.SkipWithError("QM_ADVERSARIAL_CNT names no count file");
  SortCopies(state, *t, true);
}
BENCHMARK(BM_SortWithTagsAlphabeticAdversarial)->Unit(benchmark::kMicrosecond);

void BM_SortWithTagsFrequencyAdversarial(benchmark::State& state) {
  const Tables* t = AdversarialTables();
  if (t == nullptr) return state.SkipWithError("QM_ADVERSARIAL_CNT names no count file");
  SortCopies(state, *t, false);
}
BENCHMARK(BM_SortWithTagsFrequencyAdversarial)->Unit(benchmark::kMicrosecond);

// The table that cntmerge sorts: the five merge inputs that bench_generate
// writes beside the adversarial file, read one after another into one table.
// Many of their words recur in other files, so most keys have equals.
const Tables* MergedTables() {
  static const Tables* tables = []() -> const Tables* {
    const char* path = std::getenv("QM_ADVERSARIAL_CNT");
    if (path == nullptr) return nullptr;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    qm::CountTable table(qm::WordTableBound);
    for (int k = 1; k <= 5; ++k) {
      qm::OpenFile(1, (folder / ("merge" + std::to_string(k) + ".cnt")).string(),
                   qm::FileMode::Reading);
      qm::ReadCountEntries(1, table);
      qm::CloseFile(1);
    }
    return new Tables{table.words, table.counts};
  }();
  return tables;
}

void BM_SortWithTagsMerged(benchmark::State& state) {
  const Tables* t = MergedTables();
  if (t == nullptr) return state.SkipWithError("QM_ADVERSARIAL_CNT names no count file");
  SortCopies(state, *t, true);
}
BENCHMARK(BM_SortWithTagsMerged)->Unit(benchmark::kMicrosecond);

// Freed memory stays with the process, so that every iteration finds the
// pages the one before touched: the figures are those of the work itself,
// not of the system handing the same pages back and forth (a fresh process
// pays for each page once, and the whole-program runs of scripts/bench show
// that).
int main(int argc, char** argv) {
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
