// The table of character kinds and upper-case forms against ICU's own
// answers, for every code point: its general category, and its full
// upper-case mapping in the root locale.

#include "tools/cntwords/wordchars.h"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tools/cntwords/utf8.h"

namespace qm::words {
namespace {

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

class IcuCaseMap {
 public:
  IcuCaseMap() {
    UErrorCode status = U_ZERO_ERROR;
    map_.reset(ucasemap_open("", 0, &status));
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  }

  std::string UpperCase(std::string_view text) const {
    std::string out(text.size() * 3 + 16, '\0');
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucasemap_utf8ToUpper(map_.get(), out.data(), static_cast<int32_t>(out.size()),
                                           text.data(), static_cast<int32_t>(text.size()), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    out.resize(static_cast<size_t>(n));
    return out;
  }

 private:
  std::unique_ptr<UCaseMap, CaseMapCloser> map_;
};

CharKind IcuKind(char32_t c) {
  if (c == U'\'' || c == U'-' || c == U'\u2019') return CharKind::kEdge;
  const auto mask = U_GET_GC_MASK(static_cast<UChar32>(c));
  if ((mask & U_GC_L_MASK) != 0) return CharKind::kLetter;
  if ((mask & U_GC_M_MASK) != 0) return CharKind::kMark;
  return CharKind::kSeparator;
}

std::string Utf8(char32_t c) {
  char bytes[4];
  return std::string(bytes, EncodeUtf8(c, bytes));
}

std::string TableUpperCase(std::string_view text) {
  std::string upper;
  AppendUpperCase(text, upper);
  return upper;
}

bool IsScalarValue(char32_t c) {
  return c < 0xD800 || (c > 0xDFFF && c < 0x110000);
}

std::string Hex(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

// Besides ICU's answers, what the splitter relies on: a word is trimmed of
// its edge characters after it is upper-cased, so no upper-case form but an
// edge's own begins or ends with one; and a word is upper-cased again when
// counts merge, so an upper-case form is its own.
TEST(WordCharsTest, EveryCodePointAsIcuHasIt) {
  const IcuCaseMap icu;
  int faults = 0;
  const auto fault = [&faults](const std::string& what) {
    if (++faults <= 20) ADD_FAILURE() << what;
  };
  for (char32_t c = 0; c < 0x110000; ++c) {
    if (!IsScalarValue(c)) continue;
    const std::string text = Utf8(c);
    if (KindOf(c) != IcuKind(c)) fault(Hex(c) + ": another kind");
    const std::string upper = TableUpperCase(text);
    if (upper != icu.UpperCase(text)) fault(Hex(c) + ": another upper-case form");
    if (TableUpperCase(upper) != upper) fault(Hex(c) + ": upper-cased again, it changes");
    if (KindOf(c) != CharKind::kEdge) {
      const auto* p = reinterpret_cast<const unsigned char*>(upper.data());
      for (const auto* q = p; q < p + upper.size();) {
        char32_t in_form = 0;
        const size_t n = DecodeUtf8(q, p + upper.size(), in_form);
        const bool at_an_end = q == p || q + n == p + upper.size();
        if (at_an_end && KindOf(in_form) == CharKind::kEdge) fault(Hex(c) + ": an edge");
        q += n;
      }
    }
  }
  EXPECT_EQ(faults, 0);
}

// Upper-casing in the root locale looks at no neighbour, so that a word
// maps character by character: every code point in one text, upper-cased
// whole by ICU, gives what the table gives.
TEST(WordCharsTest, ATextOfEveryCodePointAsIcuUpperCasesIt) {
  std::string text;
  for (char32_t c = 0; c < 0x110000; ++c) {
    if (IsScalarValue(c)) text += Utf8(c);
  }
  EXPECT_TRUE(TableUpperCase(text) == IcuCaseMap().UpperCase(text));
}

TEST(WordCharsTest, BytesThatAreNoUtf8StayAsTheyAreAsInIcu) {
  const std::string text = "a\xFF\xC3(\xE2\x80\xED\xA0\x80z";
  EXPECT_EQ(TableUpperCase(text), "A\xFF\xC3(\xE2\x80\xED\xA0\x80Z");
  EXPECT_EQ(TableUpperCase(text), IcuCaseMap().UpperCase(text));
}

}  // namespace
}  // namespace qm::words
