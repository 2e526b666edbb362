// An input as the counter reads it: decompressed, converted from the
// encoding named or marked, and otherwise its bytes as they are; the
// invalid UTF-8 counted once whatever the chunks; several inputs counted
// at once, each on its own thread.

#include "tools/cntwords/decoding.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "testing/cntwordsinput.h"
#include "testing/testing.h"
#include "tools/cntwords/chunks.h"
#include "tools/cntwords/compressed.h"
#include "tools/cntwords/counter.h"
#include "tools/cntwords/runs.h"

namespace qm::words {
namespace {

using testing::Compressed;
using testing::MemoryDescriptor;
using testing::ReadAll;
using testing::Utf16;
using testing::Utf32;

// One input and what TextSource has to make of it. The name in read_in is the one given, not a
// normalised one: "utf8" on the command line is reported as "utf8".
struct TextCase {
  const char* name;
  std::string bytes;
  std::optional<std::string> encoding;  // --encoding
  std::string text;                     // what the counter reads
  const char* read_in;                  // the encoding it is read in
};

// The cases cover both orders of precedence: compression is undone before the mark is looked for,
// and a named encoding keeps the mark from being looked for at all. Inputs shorter than a mark or
// a signature have to come through whole.
const TextCase kTexts[] = {
    {"UTF-8 as it is, invalid bytes too",
     "a\xFF\xC3(b \xEF\xBB\xBF",
     {},
     "a\xFF\xC3(b \xEF\xBB\xBF",
     "UTF-8"},
    {"UTF-8's mark removed", "\xEF\xBB\xBFword", {}, "word", "UTF-8"},
    {"UTF-16LE's mark", "\xFF\xFE" + Utf16("Straße 𝐀", true), {}, "Straße 𝐀", "UTF-16LE"},
    {"UTF-16BE's mark", "\xFE\xFF" + Utf16("Straße 𝐀", false), {}, "Straße 𝐀", "UTF-16BE"},
    {"UTF-32LE's mark",
     std::string("\xFF\xFE\0\0", 4) + Utf32("Straße", true),
     {},
     "Straße",
     "UTF-32LE"},
    {"UTF-32BE's mark",
     std::string("\0\0\xFE\xFF", 4) + Utf32("Straße", false),
     {},
     "Straße",
     "UTF-32BE"},
    {"a mark inside compressed data",
     Compressed(Compression::kGzip, "\xFF\xFE" + Utf16("gzip'd", true)),
     {},
     "gzip'd",
     "UTF-16LE"},
    {"an encoding named, of compressed data", Compressed(Compression::kBzip2, "caf\xE9"), "latin1",
     "café", "latin1"},
    {"the encoding named, whatever mark", "\xFF\xFEx", "ISO-8859-1", "ÿþx", "ISO-8859-1"},
    {"UTF-8 named: the bytes as they are",
     "\xEF\xBB\xBF"
     "a\xFF",
     "utf8",
     "\xEF\xBB\xBF"
     "a\xFF",
     "utf8"},
    {"a mark's beginning alone", "\xFF", {}, "\xFF", "UTF-8"},
    {"a signature's beginning alone", "BZ", {}, "BZ", "UTF-8"},
    {"nothing", "", {}, "", "UTF-8"},
};

TEST(TextSourceTest, WhatTheCounterReads) {
  for (const TextCase& c : kTexts) {
    SCOPED_TRACE(c.name);
    const int fd = MemoryDescriptor(c.bytes);
    const Decoding decoding{c.encoding, 1};
    TextSource text(fd, decoding);
    // Pieces of 3 bytes are shorter than the four that 𝐀 takes in UTF-8, so a character is split
    // between two reads.
    EXPECT_EQ(ReadAll(text, 3), c.text);
    EXPECT_EQ(text.encoding(), c.read_in);
    // The size is that of the stored input, before decompression and conversion and with the mark
    // included.
    EXPECT_EQ(text.file_bytes(), c.bytes.size());
    close(fd);
  }
}

TEST(TextSourceTest, WhatIsNoTextInItsEncodingIsCounted) {
  // The mark and "ab" take six bytes, and the seventh is half a UTF-16 unit cut off by the end:
  // one U+FFFD and one byte counted.
  const int fd = MemoryDescriptor("\xFF\xFE" + Utf16("ab", true) + "c");
  const Decoding decoding;
  TextSource text(fd, decoding);
  EXPECT_EQ(ReadAll(text), "ab\uFFFD");
  EXPECT_EQ(text.undecodable_bytes(), 1u);
  close(fd);
}

TEST(ChunkReaderTest, InvalidUtf8CountedOnceWhereverTheChunksEnd) {
  // Bytes are counted, not sequences: the overlong C0 AF gives 2 and F4 90 80 80, beyond U+10FFFF,
  // gives 4, which makes 6. In C3 A9 A9 the first two bytes are é and the last stands alone, which
  // makes 1.
  const struct {
    std::string text;
    unsigned long long invalid;
  } cases[] = {
      {"plain words\n", 0},
      {"café 日本語 𝐀 rock’n’roll", 0},
      {"a\xFF"
       "b",
       1},
      {"cut \xE2\x80", 2},
      {"\xED\xA0\x80 surrogate", 3},
      {"\xC0\xAF overlong, \xF4\x90\x80\x80 beyond", 6},
      {"\xC3\xA9\xA9 a continuation too many", 1},
      {std::string(20, 'x') + "\x80" + std::string(20, 'y'), 1},
  };
  for (const auto& c : cases) {
    // The small sizes end chunks inside multi-byte sequences, while 64 holds each of these texts
    // whole (the longest has 41 bytes). The count must be the same for all.
    for (size_t chunk_size : {1u, 2u, 3u, 5u, 64u}) {
      const int fd = MemoryDescriptor(c.text);
      ChunkReader reader(fd, chunk_size);
      Chunk chunk;
      std::string read;
      while (reader.Next(chunk)) read.append(chunk.storage.data(), chunk.size);
      EXPECT_EQ(read, c.text);
      EXPECT_EQ(reader.invalid_utf8(), c.invalid) << c.text << ", chunks of " << chunk_size;
      close(fd);
    }
  }
}

TEST(CounterTest, InputsCountedAtOnceOnThreadsOfTheirOwn) {
  std::vector<std::string> texts;
  // Text i has the words w0 to w(49 + i), so w0 to w49 and é occur in all six and their counts
  // must be added up across inputs, while w54 is in the last one alone. Each text has over 18,000
  // bytes and so fills many chunks of 1 KiB.
  for (int i = 0; i < 6; ++i) {
    std::string text;
    for (int line = 0; line < 3000; ++line) {
      text.append("w").append(std::to_string(line % (50 + i))).append(" é\n");
    }
    texts.push_back(text);
  }
  const testing::ScratchFolder scratch;
  TemporaryFolder folder(scratch.path());
  // The reference: the plain texts counted one after another by a single job.
  Counter one({.jobs = 1, .chunk_size = 1 << 10}, folder);
  for (const std::string& text : texts) {
    const int fd = MemoryDescriptor(text);
    one.CountInput(fd);
    close(fd);
  }
  const Compression formats[] = {Compression::kGzip, Compression::kBzip2, Compression::kXz,
                                 Compression::kZstd, Compression::kNone,  Compression::kGzip};
  Counter several({.jobs = 3, .chunk_size = 1 << 10}, folder);
  const Decoding decoding;
  std::vector<std::thread> readers;
  for (size_t i = 0; i < texts.size(); ++i) {
    // The index is copied because the loop changes it while the thread runs. The rest is taken by
    // reference and outlives the joins below.
    readers.emplace_back([&, i] {
      const int fd = MemoryDescriptor(Compressed(formats[i], texts[i]));
      TextSource text(fd, decoding);
      ChunkReader reader(text, 1 << 10);
      several.CountChunks(reader);
      close(fd);
    });
  }
  // The readers are still handing chunks to the counter until they are joined, so Finish has to
  // come after.
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(CollectEntries(*several.Finish(Order::kAlpha)),
            CollectEntries(*one.Finish(Order::kAlpha)));
}

}  // namespace
}  // namespace qm::words
