// Compressed data gives its text back whatever the pieces it is read and
// written in, members, streams and frames one after another make one text,
// and data that is cut short or damaged anywhere is reported, never read as
// some other text.

#include "tools/cntwords/compressed.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/cntwordsinput.h"
#include "tools/cntwords/messageerror.h"

namespace qm::words {
namespace {

using testing::Compressed;
using testing::ReadAll;
using testing::StringSource;

struct Format {
  const char* name;
  Compression compression;
};

constexpr Format kFormats[] = {
    {"gzip", Compression::kGzip},
    {"bzip2", Compression::kBzip2},
    {"xz", Compression::kXz},
    {"zstd", Compression::kZstd},
};

// All that `data` decompresses to, read from pieces of `piece` bytes into
// pieces of `size`.
std::string Decompressed(const Format& format, const std::string& data, size_t piece = 1 << 20,
                         size_t size = 1 << 16, int threads = 1) {
  StringSource source(data, piece);
  const std::unique_ptr<ByteSource> text = Decompressing(format.compression, source, threads);
  return ReadAll(*text, size);
}

// What reading `data` through `format` raises, "" for nothing.
std::string FailureOf(const Format& format, const std::string& data) {
  try {
    Decompressed(format, data);
  } catch (const MessageError& error) {
    return error.reason();
  }
  return "";
}

// Words on many lines, more than a block of the compressed input.
std::string LongText() {
  std::string text;
  for (int i = 0; i < 40000; ++i)
    text.append("w").append(std::to_string(i * 7919 % 1000)).append(" Straße\n");
  return text;
}

TEST(CompressionOfTest, TheSignatureAtTheStart) {
  const struct {
    std::string head;
    Compression compression;
  } cases[] = {
      {"\x1f\x8b\x08", Compression::kGzip},
      {"BZh9", Compression::kBzip2},
      {std::string("\xfd\x37\x7a\x58\x5a\x00", 6), Compression::kXz},
      {"\x28\xb5\x2f\xfd", Compression::kZstd},
      {"\x1f", Compression::kNone},
      {"BZ", Compression::kNone},
      {"\xfd\x37\x7a\x58\x5a", Compression::kNone},  // no NUL
      {"\x28\xb5\x2f", Compression::kNone},
      {"x\x1f\x8b", Compression::kNone},
      {"\xff\xfe", Compression::kNone},
      {"", Compression::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(CompressionOf(c.head), c.compression) << c.head;
}

TEST(DecompressingTest, TheTextInAnyPieces) {
  const std::string texts[] = {"", "Café naïve\r\n", LongText()};
  for (const Format& format : kFormats) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(std::string(format.name) + ", " + std::to_string(text.size()) + " bytes");
      const std::string data = Compressed(format.compression, text);
      EXPECT_EQ(Decompressed(format, data), text);
      EXPECT_EQ(Decompressed(format, data, 1, 1 << 20), text);
      EXPECT_EQ(Decompressed(format, data, 4093, 1 << 20), text);
      if (text.size() < 100) {
        EXPECT_EQ(Decompressed(format, data, 1, 1), text);
      }
      EXPECT_EQ(Decompressed(format, data, 1 << 20, 3), text);
    }
  }
}

TEST(DecompressingTest, PartsOneAfterAnotherAreOneText) {
  const std::string a = "one two\n";
  const std::string b = LongText();
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.name);
    const std::string data = Compressed(format.compression, a) +
                             Compressed(format.compression, "") + Compressed(format.compression, b);
    EXPECT_EQ(Decompressed(format, data), a + b);
    EXPECT_EQ(Decompressed(format, data, 5, 7), a + b);
  }
  // What xz allows between streams, and a frame of zstd's that holds no text.
  const std::string padding(4, '\0');
  EXPECT_EQ(Decompressed(kFormats[2], Compressed(Compression::kXz, a) + padding +
                                          Compressed(Compression::kXz, a)),
            a + a);
  const std::string skippable("\x50\x2a\x4d\x18\x03\x00\x00\x00xyz", 11);
  EXPECT_EQ(Decompressed(kFormats[3], skippable + Compressed(Compression::kZstd, a) + skippable),
            a);
}

TEST(DecompressingTest, XzInBlocksOnSeveralThreads) {
  const std::string text = LongText();
  const std::string data = Compressed(Compression::kXz, text, 64 << 10);
  for (int threads : {1, 4}) {
    EXPECT_EQ(Decompressed(kFormats[2], data, 1 << 20, 1 << 16, threads), text) << threads;
  }
}

TEST(DecompressingTest, EveryShorterPrefixIsTruncated) {
  for (const Format& format : kFormats) {
    const std::string data = Compressed(format.compression, "Café naïve, the The THE\n");
    for (size_t size = 0; size < data.size(); ++size) {
      EXPECT_EQ(FailureOf(format, data.substr(0, size)),
                std::string("truncated ") + format.name + " data")
          << format.name << ", " << size << " of " << data.size() << " bytes";
    }
  }
}

// Each format's checksums cover its text, so a changed byte is reported, or
// is one that the text does not depend on (a time or a name in gzip's
// header).
TEST(DecompressingTest, AChangedByteIsReportedOrChangesNothing) {
  const std::string text = "Café naïve, the The THE rock’n’roll\n";
  for (const Format& format : kFormats) {
    const std::string data = Compressed(format.compression, text);
    for (size_t at = 0; at < data.size(); ++at) {
      for (int change : {0x01, 0x80, 0xff}) {
        std::string changed = data;
        changed[at] = static_cast<char>(changed[at] ^ change);
        try {
          EXPECT_EQ(Decompressed(format, changed), text)
              << format.name << ": byte " << at << " ^ " << change;
        } catch (const MessageError& error) {
          const std::string reason = error.reason();
          EXPECT_TRUE(reason.starts_with("corrupt ") || reason.starts_with("truncated ")) << reason;
        }
      }
    }
  }
}

// gzip headers with each field that a flag announces, in any pieces.
TEST(DecompressingTest, GzipHeaderFields) {
  const std::string text = "the header's fields\n";
  // zlib's member without its header: ten bytes and the name "T.TXT".
  const std::string deflated = Compressed(Compression::kGzip, text).substr(16);
  const auto header = [](char flags, std::string fields, char method = 8) {
    return std::string("\x1f\x8b") + method + flags + std::string(6, '\0') + fields;
  };
  const struct {
    const char* name;
    std::string header;
    std::string reason;
  } cases[] = {
      {"no fields", header(0, ""), ""},
      {"every field", header(0x1e, std::string("\x03\x00xyzNAME\0COMMENT\0\xab\xcd", 20)), ""},
      {"an empty extra field", header(0x04, std::string(2, '\0')), ""},
      {"a reserved flag", header(0x20, ""), "corrupt gzip data (invalid member header)"},
      {"another method", header(0, "", 7), "corrupt gzip data (unknown method)"},
      {"a name without its end", header(0x08, "NAME"), "truncated gzip data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data = c.header + (c.reason.starts_with("truncated") ? "" : deflated);
    EXPECT_EQ(FailureOf(kFormats[0], data), c.reason);
    if (c.reason.empty()) {
      EXPECT_EQ(Decompressed(kFormats[0], data, 1), text);
      EXPECT_EQ(Decompressed(kFormats[0], data + c.header + deflated, 2), text + text);
    }
  }
}

TEST(DecompressingTest, DataAfterTheLastPartIsCorrupt) {
  const struct {
    Format format;
    std::string after;
    std::string reason;
  } cases[] = {
      {kFormats[0], "garbage", "corrupt gzip data (data after the last member)"},
      {kFormats[0], std::string(4, '\0'), "corrupt gzip data (data after the last member)"},
      {kFormats[0], "\x1f\x8b", "truncated gzip data"},  // a member begun
      {kFormats[1], "garbage", "corrupt bzip2 data (invalid stream header)"},
      {kFormats[2], "garbage!garbage!", "corrupt xz data (invalid data)"},
      {kFormats[2], std::string(3, '\0'), "corrupt xz data (invalid data)"},  // no padding
      {kFormats[3], "garbage", "corrupt zstd data (invalid frame header)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FailureOf(c.format, Compressed(c.format.compression, "words\n") + c.after), c.reason)
        << c.format.name << " + " << c.after;
  }
}

TEST(DecompressingTest, FileBytesAreThoseOfTheCompressedData) {
  for (const Format& format : kFormats) {
    const std::string data = Compressed(format.compression, LongText());
    StringSource source(data);
    const std::unique_ptr<ByteSource> text = Decompressing(format.compression, source, 1);
    ReadAll(*text);
    EXPECT_EQ(text->file_bytes(), data.size()) << format.name;
  }
}

}  // namespace
}  // namespace qm::words
