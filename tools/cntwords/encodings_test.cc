// Byte-order marks, the names of encodings, and the conversion to UTF-8
// with its count of what is no text in the encoding.

#include "tools/cntwords/encodings.h"

#include <string>

#include <gtest/gtest.h>

#include "testing/cntwordsinput.h"

namespace qm::words {
namespace {

using testing::ReadAll;
using testing::StringSource;
using testing::Utf16;
using testing::Utf32;

TEST(ByteOrderMarkTest, TheMarkAtTheStart) {
  // The UTF-32 cases give their length because a string made from a bare literal ends at the first
  // NUL, which would cut those marks short.
  const struct {
    std::string head;
    const char* encoding;  // nullptr: none
  } cases[] = {
      {"\xEF\xBB\xBFtext", "UTF-8"},
      {"\xFF\xFEt\0", "UTF-16LE"},
      {"\xFE\xFF\0t", "UTF-16BE"},
      {std::string("\xFF\xFE\0\0", 4), "UTF-32LE"},
      {std::string("\0\0\xFE\xFF", 4), "UTF-32BE"},
      {"\xFF\xFE", "UTF-16LE"},
      {std::string("\xFF\xFE\0", 3), "UTF-16LE"},  // too short for UTF-32's
      {"\xEF\xBB", nullptr},
      {std::string("\0\0\xFE", 3), nullptr},
      {"text\xFF\xFE", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const auto mark = ByteOrderMarkOf(c.head);
    ASSERT_EQ(mark.has_value(), c.encoding != nullptr) << c.head;
    if (mark) {
      EXPECT_EQ(mark->encoding, c.encoding);
      // TextSource skips as many bytes as the mark has, so they must be the very ones that the
      // head begins with.
      EXPECT_TRUE(c.head.starts_with(mark->bytes));
    }
  }
}

TEST(EncodingNameTest, KnownAndUtf8) {
  for (const char* name : {"ISO-8859-1", "latin1", "windows-1252", "cp1252", "UTF-16", "utf-16le",
                           "UTF-32BE", "Shift_JIS", "KOI8-R", "UTF-8"}) {
    EXPECT_TRUE(IsKnownEncoding(name)) << name;
  }
  // The empty name is refused although ICU would open its default converter for it.
  for (const char* name : {"", "bogus", "UTF-9", "latin-99"}) {
    EXPECT_FALSE(IsKnownEncoding(name)) << name;
  }
  // ICU compares names without regard to case, hyphens and underscores, so "Utf_8" matches, but an
  // extra letter does not.
  for (const char* name : {"UTF-8", "utf8", "Utf_8"}) EXPECT_TRUE(IsUtf8Name(name)) << name;
  for (const char* name : {"UTF-16", "latin1", "UTF-8X"}) EXPECT_FALSE(IsUtf8Name(name)) << name;
}

struct ConversionCase {
  const char* encoding;
  std::string bytes;
  std::string utf8;
  unsigned long long undecodable;
};

// The undecodable column counts bytes of input: the unpaired surrogate D800 takes 2 in UTF-16, and
// 0x110000, one past the last code point, takes 4 in UTF-32. The substitute is ICU's choice,
// U+FFFD in the Unicode encodings and U+001A for the single cut byte of Shift_JIS.
const ConversionCase kConversions[] = {
    {"ISO-8859-1", "caf\xe9 na\xefve \xdf", "café naïve ß", 0},
    {"windows-1252", "\x93quoted\x94 \x80 rock\x92n\x92roll", "“quoted” € rock’n’roll", 0},
    {"KOI8-R", "\xd0\xd2\xc9\xd7\xc5\xd4", "привет", 0},
    {"Shift_JIS", "\x93\xfa\x96\x7b\x8c\xea", "日本語", 0},
    {"UTF-16LE", Utf16("Straße 𝐀 日本", true), "Straße 𝐀 日本", 0},
    {"UTF-16BE", Utf16("Straße 𝐀 日本", false), "Straße 𝐀 日本", 0},
    {"UTF-32LE", Utf32("Straße 𝐀", true), "Straße 𝐀", 0},
    {"UTF-32BE", Utf32("Straße 𝐀", false), "Straße 𝐀", 0},
    // ICU's UTF-16 takes its byte order from a mark, and removes it.
    {"UTF-16", "\xFF\xFE" + Utf16("mark", true), "mark", 0},
    // What is no text becomes U+FFFD, and its bytes are counted.
    {"UTF-16LE", Utf16("a", true) + std::string("\x00\xD8", 2) + Utf16("b", true), "a\uFFFDb", 2},
    {"UTF-16LE", Utf16("odd", true) + "x", "odd\uFFFD", 1},
    {"UTF-32LE", std::string("\x00\x00\x11\x00", 4) + Utf32("z", true), "\uFFFDz", 4},
    {"Shift_JIS", "a\x81", "a\x1A", 1},  // a lead byte cut by the end
};

TEST(ConvertingSourceTest, ToUtf8InAnyPieces) {
  for (const ConversionCase& c : kConversions) {
    SCOPED_TRACE(std::string(c.encoding) + ": " + c.utf8);
    // Source pieces of one byte split each multi-byte sequence on its way in, and reads of one
    // byte leave the converter with output that does not fit yet. Neither may change the text or
    // count a byte twice.
    for (size_t piece : {size_t{1}, size_t{3}, size_t{1} << 20}) {
      for (size_t size : {size_t{1}, size_t{5}, size_t{1} << 16}) {
        StringSource source(c.bytes, piece);
        ConvertingSource converted(source, c.encoding);
        EXPECT_EQ(ReadAll(converted, size), c.utf8) << piece << ", " << size;
        EXPECT_EQ(converted.undecodable_bytes(), c.undecodable);
        EXPECT_EQ(converted.file_bytes(), c.bytes.size());
      }
    }
  }
}

TEST(ConvertingSourceTest, ALongText) {
  std::string utf8;
  for (int i = 0; i < 30000; ++i) utf8.append("Grüße ").append(std::to_string(i)).append(" 𝐀\n");
  // The text has 877,780 bytes in UTF-16, far more than the 64 KiB block and the pivot buffer
  // hold. The odd piece size makes pieces end in the middle of a unit.
  StringSource source(Utf16(utf8, true), 4093);
  ConvertingSource converted(source, "UTF-16LE");
  // One read may take the whole result, 558,890 bytes, so a single call has to go through many
  // fills of the block.
  EXPECT_EQ(ReadAll(converted, 1 << 20), utf8);
  EXPECT_EQ(converted.undecodable_bytes(), 0u);
}

}  // namespace
}  // namespace qm::words
