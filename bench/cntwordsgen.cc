// Writes the texts that scripts/bench-cntwords measures cntwords on, the same
// bytes on every run, to standard output:
//
//   distinct N         N different words of seven letters, one a line, in
//                      no order
//   recurring N VOCAB  N words, ten a line, each drawn at random from VOCAB
//                      different words, so that every part of the text holds
//                      most of them
//
// Usage: cntwordsgen distinct N | cntwordsgen recurring N VOCAB
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A small fixed generator (SplitMix64): the same numbers on every platform.
uint64_t Mix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

constexpr uint64_t kSevenLetters = 26ULL * 26 * 26 * 26 * 26 * 26 * 26;

// The seven letters of `n` below 26^7.
void AppendLetters(std::string& out, uint64_t n) {
  char word[7];
  for (char& c : word) {
    c = static_cast<char>('a' + n % 26);
    n /= 26;
  }
  out.append(word, sizeof word);
}

void Flush(std::string& out, bool force) {
  if (!force && out.size() < (1u << 20)) return;
  std::fwrite(out.data(), 1, out.size(), stdout);
  out.clear();
}

// Word i of a vocabulary: distinct for distinct i, since multiplying by a
// number prime to 26 permutes the numbers below 26^7.
uint64_t WordNumber(uint64_t i) {
  return (i * 4093082899ULL + 12345) % kSevenLetters;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: cntwordsgen distinct N | cntwordsgen recurring N VOCAB\n");
    return 1;
  }
  const uint64_t n = std::strtoull(argv[2], nullptr, 10);
  std::string out;
  if (std::strcmp(argv[1], "distinct") == 0) {
    for (uint64_t i = 0; i < n; ++i) {
      AppendLetters(out, WordNumber(i));
      out.push_back('\n');
      Flush(out, false);
    }
  } else if (std::strcmp(argv[1], "recurring") == 0 && argc == 4) {
    const uint64_t vocabulary = std::strtoull(argv[3], nullptr, 10);
    for (uint64_t i = 0; i < n; ++i) {
      AppendLetters(out, WordNumber(Mix(i) % vocabulary));
      out.push_back(i % 10 == 9 ? '\n' : ' ');
      Flush(out, false);
    }
  } else {
    std::fprintf(stderr, "cntwordsgen: unknown kind %s\n", argv[1]);
    return 1;
  }
  Flush(out, true);
  return 0;
}
