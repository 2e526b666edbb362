// The word splitter of cntwords over arbitrary bytes, against a slow
// reference built on ICU's own UTF-8 decoding and UTF-16 case mapping; and
// a chunk cut where ChunkEnd says changes no word, nor one cut where
// RuleChunkEnd says under the other word rules.
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "tools/cntwords/chunks.h"
#include "tools/cntwords/splitter.h"
#include "tools/cntwords/wordfinder.h"

namespace {

bool IsEdge(UChar32 c) {
  return c == '\'' || c == '-' || c == 0x2019;
}

bool IsWordChar(UChar32 c) {
  if (c < 0) return false;  // no valid sequence
  if (IsEdge(c)) return true;
  switch (u_charType(c)) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
      return true;
    default:
      return false;
  }
}

std::string UpperCase(const std::vector<UChar32>& word) {
  std::u16string utf16;
  for (UChar32 c : word) {
    if (c > 0xFFFF) {
      utf16 += static_cast<char16_t>(U16_LEAD(c));
      utf16 += static_cast<char16_t>(U16_TRAIL(c));
    } else {
      utf16 += static_cast<char16_t>(c);
    }
  }
  std::u16string upper(utf16.size() * 3 + 4, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = u_strToUpper(upper.data(), static_cast<int32_t>(upper.size()), utf16.data(),
                                 static_cast<int32_t>(utf16.size()), "", &status);
  FUZZ_CHECK(U_SUCCESS(status));
  std::string utf8(static_cast<size_t>(n) * 3 + 4, '\0');
  int32_t length = 0;
  u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &length, upper.data(), n, &status);
  FUZZ_CHECK(U_SUCCESS(status));
  utf8.resize(static_cast<size_t>(length));
  return utf8;
}

std::vector<std::string> ReferenceWords(std::string_view text) {
  std::vector<UChar32> chars;
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    U8_NEXT(s, i, length, c);
    chars.push_back(c);
  }
  std::vector<std::string> words;
  for (size_t i = 0; i < chars.size();) {
    if (!IsWordChar(chars[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < chars.size() && IsWordChar(chars[end])) ++end;
    size_t first = i;
    size_t last = end;
    while (first < last && IsEdge(chars[first])) ++first;
    while (last > first && IsEdge(chars[last - 1])) --last;
    if (first < last) {
      words.push_back(
          UpperCase(std::vector<UChar32>(chars.begin() + static_cast<ptrdiff_t>(first),
                                         chars.begin() + static_cast<ptrdiff_t>(last))));
    }
    i = end;
  }
  return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> words = qm::words::SplitWords(text);
  FUZZ_CHECK(words == ReferenceWords(text));
  // A chunk of any prefix, cut where ChunkEnd says, splits into the same
  // words as the text read whole.
  const size_t prefix = size == 0 ? 0 : data[0] % (size + 1);
  const size_t cut = qm::words::ChunkEnd(text.data(), prefix);
  if (cut != 0) {
    std::vector<std::string> parts = qm::words::SplitWords(text.substr(0, cut));
    for (std::string& word : qm::words::SplitWords(text.substr(cut))) parts.push_back(word);
    FUZZ_CHECK(parts == words);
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
