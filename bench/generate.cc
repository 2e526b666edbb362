// Writes the inputs of the benchmarks into a folder, the same bytes on every
// run (a fixed seed and a generator of our own, not the library's
// distributions, whose results differ between library versions):
//
//   words.cnt        20001 entries, mixed-case words, counts 1 to 5 (mostly 1,
//                    so the total stays within 16 bits)
//   merge1..5.cnt    4000 entries each, words shared between the files
//   text-lf.txt      a text of 20001 words, lines ended by LF
//   text-crlf.txt    the same text, lines ended by CR LF
//   adversarial.cnt  20001 entries whose words and counts both stand in an
//                    order that makes the halving-gap sort do many exchanges
//
// Usage: generate FOLDER [SEARCH_STEPS]
// It prints how many exchanges the sort makes on the adversarial order and on
// a shuffled one.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kEntries = 20001;
constexpr int kMergeFiles = 5;
constexpr int kMergeEntries = 4000;
constexpr int kTextWords = 20001;

// A small fixed generator (SplitMix64): the same numbers on every platform.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  // 0 to bound - 1.
  int Below(int bound) { return static_cast<int>(Next() % static_cast<uint64_t>(bound)); }

 private:
  uint64_t state_;
};

template <typename T>
void Shuffle(std::vector<T>& items, Random& random) {
  for (size_t i = items.size(); i > 1; --i) {
    std::swap(items[i - 1], items[static_cast<size_t>(random.Below(static_cast<int>(i)))]);
  }
}

// A word of 2 to 11 letters, each upper or lower case at random.
std::string MixedCaseWord(Random& random) {
  const int length = 2 + random.Below(10);
  std::string word;
  for (int i = 0; i < length; ++i) {
    const char letter = static_cast<char>('a' + random.Below(26));
    word += random.Below(3) == 0 ? static_cast<char>(letter - 'a' + 'A') : letter;
  }
  return word;
}

// Distinct words (letter case counts).
std::vector<std::string> DistinctWords(int n, Random& random) {
  std::set<std::string> seen;
  std::vector<std::string> words;
  while (static_cast<int>(words.size()) < n) {
    std::string word = MixedCaseWord(random);
    if (seen.insert(word).second) words.push_back(std::move(word));
  }
  return words;
}

// Counts 1 to 5, most of them 1 as in real word lists: many ties.
int16_t SmallCount(Random& random) {
  const int r = random.Below(100);
  if (r < 72) return 1;
  if (r < 86) return 2;
  if (r < 93) return 3;
  if (r < 97) return 4;
  return 5;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out.flush()) {
    std::cerr << "generate: cannot write " << path << "\n";
    std::exit(1);
  }
}

void AppendEntry(std::string& out, const std::string& word, int count) {
  out += word;
  out += ", ";
  out += std::to_string(count);
  out += "\r\n";
}

std::string CountFile(Random& random) {
  const std::vector<std::string> words = DistinctWords(kEntries, random);
  std::string out;
  int total = 0;
  for (int i = 0; i < kEntries; ++i) {
    int count = SmallCount(random);
    // The total of the file must fit 16 bits, or the totals end with error 6:
    // keep room for a count of 1 for each entry still to come.
    if (total + count > 32767 - (kEntries - 1 - i)) count = 1;
    total += count;
    AppendEntry(out, words[static_cast<size_t>(i)], count);
  }
  return out;
}

std::vector<std::string> MergeFiles(Random& random) {
  // A vocabulary larger than one file, so the files share part of their words.
  const std::vector<std::string> vocabulary = DistinctWords(9000, random);
  std::vector<int> order(vocabulary.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::vector<std::string> files;
  for (int f = 0; f < kMergeFiles; ++f) {
    Shuffle(order, random);
    std::string out;
    for (int i = 0; i < kMergeEntries; ++i) {
      AppendEntry(out, vocabulary[static_cast<size_t>(order[static_cast<size_t>(i)])],
                  SmallCount(random));
    }
    files.push_back(std::move(out));
  }
  return files;
}

// A text of exactly kTextWords words: a vocabulary used with falling
// frequency, capitals at the start of sentences, punctuation, lines of 6 to
// 15 words.  No line starts with an apostrophe (such a line is not counted).
std::string Text(Random& random, const char* line_end) {
  const std::vector<std::string> vocabulary = [&] {
    std::vector<std::string> words = DistinctWords(4000, random);
    for (std::string& word : words) {
      for (char& c : word) c = static_cast<char>(c | 0x20);  // lower case
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    Shuffle(words, random);
    return words;
  }();
  const int v = static_cast<int>(vocabulary.size());
  std::string out;
  int in_line = 0;
  int line_length = 6 + random.Below(10);
  bool sentence_start = true;
  for (int w = 0; w < kTextWords; ++w) {
    // Roughly Zipf: small indexes much more often.
    const int a = random.Below(v);
    const int b = random.Below(v);
    std::string word = vocabulary[static_cast<size_t>(std::min(a, b) * std::min(a, b) / v)];
    if (sentence_start) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    if (in_line > 0) out += ' ';
    out += word;
    sentence_start = false;
    const int r = random.Below(20);
    if (r == 0) {
      out += '.';
      sentence_start = true;
    } else if (r == 1) {
      out += ',';
    }
    if (++in_line == line_length) {
      out += line_end;
      in_line = 0;
      line_length = 6 + random.Below(10);
    }
  }
  if (in_line > 0) out += line_end;
  return out;
}

// --- the adversarial order ---

// The exchanges the halving-gap sort makes on `keys` in ascending order: the
// sort itself, counting.  An exchange is made whenever the key at j is
// greater than the one at j + gap.
long long Exchanges(const std::vector<int>& keys, std::vector<int>& work) {
  work = keys;
  long long exchanges = 0;
  const ptrdiff_t n = static_cast<ptrdiff_t>(work.size());
  for (ptrdiff_t gap = n / 2; gap > 0; gap /= 2) {
    for (ptrdiff_t i = 0; i + gap < n; ++i) {
      const int moving = work[static_cast<size_t>(i + gap)];
      ptrdiff_t j = i;
      while (work[static_cast<size_t>(j)] > moving) {
        work[static_cast<size_t>(j + gap)] = work[static_cast<size_t>(j)];
        ++exchanges;
        j -= gap;
        if (j < 0) break;
      }
      work[static_cast<size_t>(j + gap)] = moving;
    }
  }
  return exchanges;
}

// The ranks 0 .. n-1 in an order the sort finds hard.  For n = 20001 the gaps
// are 10000, 5000, 2500, 1250, 625, 312, 156, 78, 39, 19, 9, 4, 2, 1.  The
// gaps 312, 156, 78 and 39 halve exactly, so within each chain of gap 39
// (positions c, c + 39, c + 78, ...) the four passes act as gaps 8, 4, 2, 1
// of the chain.  Each chain is laid out as the classic worst case for
// halving gaps: the larger half of its values at its even places, and so on
// for the places modulo 4 and 8, so each pass must interleave two sorted
// halves.  The chains take the values c, c + 39, c + 78, ..., which makes
// them ordered against each other for the passes before.  A hill climb over
// random exchanges of two places then keeps each change that does not lower
// the count.
std::vector<int> AdversarialOrder(int n, int search_steps, Random& random, long long& exchanges) {
  constexpr int kChainGap = 39;
  std::vector<int> ranks(static_cast<size_t>(n));
  for (int c = 0; c < kChainGap && c < n; ++c) {
    std::vector<int> places;
    for (int i = 0; c + kChainGap * i < n; ++i) places.push_back(i);
    // Lower key, lower value: odd places first, then by the next bits.
    auto key = [](int i) {
      const int low = ((~i & 1) << 2) | (((~i >> 1) & 1) << 1) | ((~i >> 2) & 1);
      return std::make_pair(low, i >> 3);
    };
    std::stable_sort(places.begin(), places.end(), [&](int a, int b) { return key(a) < key(b); });
    for (size_t r = 0; r < places.size(); ++r) {
      ranks[static_cast<size_t>(c + kChainGap * places[r])] = c + kChainGap * static_cast<int>(r);
    }
  }
  std::vector<int> work;
  exchanges = Exchanges(ranks, work);
  for (int step = 0; step < search_steps; ++step) {
    const int k = 1 + random.Below(4);
    std::vector<std::pair<size_t, size_t>> swaps;
    for (int t = 0; t < k; ++t) {
      const auto a = static_cast<size_t>(random.Below(n));
      const auto b = static_cast<size_t>(random.Below(n));
      std::swap(ranks[a], ranks[b]);
      swaps.emplace_back(a, b);
    }
    const long long e = Exchanges(ranks, work);
    if (e >= exchanges) {
      exchanges = e;
    } else {
      for (auto s = swaps.rbegin(); s != swaps.rend(); ++s)
        std::swap(ranks[s->first], ranks[s->second]);
    }
  }
  return ranks;
}

// Word number r of a sequence in ascending order under the folding of a to z:
// four letters in base 26, each in a case chosen at random.
std::string RankWord(int r, Random& random) {
  std::string word(4, 'A');
  for (int i = 3; i >= 0; --i) {
    char letter = static_cast<char>('A' + r % 26);
    if (random.Below(2) == 0) letter = static_cast<char>(letter - 'A' + 'a');
    word[static_cast<size_t>(i)] = letter;
    r /= 26;
  }
  return word;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: generate FOLDER [SEARCH_STEPS]\n";
    return 2;
  }
  const std::string folder = argv[1];
  const int search_steps = argc == 3 ? std::atoi(argv[2]) : 1500;
  Random random(20001);

  WriteFile(folder + "/words.cnt", CountFile(random));
  const std::vector<std::string> merge = MergeFiles(random);
  for (int f = 0; f < kMergeFiles; ++f) {
    WriteFile(folder + "/merge" + std::to_string(f + 1) + ".cnt", merge[static_cast<size_t>(f)]);
  }
  Random text_random = random;
  WriteFile(folder + "/text-lf.txt", Text(text_random, "\n"));
  text_random = random;
  WriteFile(folder + "/text-crlf.txt", Text(text_random, "\r\n"));
  random.Next();

  long long exchanges = 0;
  const std::vector<int> ranks = AdversarialOrder(kEntries, search_steps, random, exchanges);
  // Words ascending with the rank sort alphabetically in the hard order;
  // counts descending with the rank sort by frequency in the same order
  // (the descending sort exchanges where the ascending one does on ranks).
  std::string out;
  for (const int r : ranks) AppendEntry(out, RankWord(r, random), kEntries - r);
  WriteFile(folder + "/adversarial.cnt", out);

  std::vector<int> shuffled(static_cast<size_t>(kEntries));
  for (int i = 0; i < kEntries; ++i) shuffled[static_cast<size_t>(i)] = i;
  Shuffle(shuffled, random);
  std::vector<int> work;
  std::printf("adversarial order: %lld exchanges (a shuffled order: %lld; %d search steps)\n",
              exchanges, Exchanges(shuffled, work), search_steps);
  return 0;
}
