// The table of character kinds and upper-case forms, from ICU's character
// properties and case mapping.

#include "tools/cntwords/wordchars.h"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/uset.h>
#include <unicode/utypes.h>

#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <utility>

#include "tools/cntwords/utf8.h"

namespace qm::words {

namespace {

constexpr size_t kCodePoints = 0x110000;

void ThrowOnFailure(UErrorCode status) {
  if (U_FAILURE(status)) throw std::runtime_error(u_errorName(status));
}

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

std::unique_ptr<UCaseMap, CaseMapCloser> OpenRootCaseMap() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCaseMap, CaseMapCloser> map(ucasemap_open("", 0, &status));
  ThrowOnFailure(status);
  return map;
}

// The full upper-case form of the character `code_point` as ICU maps it;
// one longer than kMaxUpperBytes is refused.
std::string IcuUpperCase(UCaseMap* map, char32_t code_point) {
  char in[4];
  const auto length = static_cast<int32_t>(EncodeUtf8(code_point, in) - in);
  char out[kMaxUpperBytes];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t written = ucasemap_utf8ToUpper(map, out, sizeof out, in, length, &status);
  ThrowOnFailure(status);
  return std::string(out, static_cast<size_t>(written));
}

// A stretch of code points of one kind, up to `limit`.
struct KindRange {
  char32_t limit;
  CharKind kind;
};

// The kinds of all code points, as stretches in code point order, from
// ICU's stretches of one general category; the edges stretches of their own.
std::vector<KindRange> KindRanges() {
  std::vector<KindRange> ranges;
  u_enumCharTypes(
      [](const void* context, UChar32, UChar32 limit, UCharCategory type) -> UBool {
        auto& all = *static_cast<std::vector<KindRange>*>(const_cast<void*>(context));
        const uint32_t mask = U_MASK(type);
        const CharKind kind = (mask & U_GC_L_MASK) != 0   ? CharKind::kLetter
                              : (mask & U_GC_M_MASK) != 0 ? CharKind::kMark
                                                          : CharKind::kSeparator;
        all.push_back({static_cast<char32_t>(limit), kind});
        return true;
      },
      &ranges);
  std::vector<KindRange> with_edges;
  char32_t start = 0;
  for (const KindRange& range : ranges) {
    for (char32_t edge : {U'\'', U'-', U'\u2019'}) {
      if (edge < start || edge >= range.limit) continue;
      if (edge > start) with_edges.push_back({edge, range.kind});
      with_edges.push_back({edge + 1, CharKind::kEdge});
      start = edge + 1;
    }
    if (range.limit > start) with_edges.push_back(range);
    start = range.limit;
  }
  return with_edges;
}

// A code point's upper-case form as the bits of its entry.
struct UpperForm {
  char32_t code_point;
  uint32_t value;
};

// The upper-case forms of the characters that change when upper-cased
// (ICU's Changes_When_Uppercased), in code point order; every other
// character is its own.  The long forms go to `long_forms`.
std::vector<UpperForm> UpperCaseForms(std::vector<std::string>& long_forms) {
  UErrorCode status = U_ZERO_ERROR;
  const USet* changing = u_getBinaryPropertySet(UCHAR_CHANGES_WHEN_UPPERCASED, &status);
  ThrowOnFailure(status);
  const auto map = OpenRootCaseMap();
  std::vector<UpperForm> forms;
  for (int32_t i = 0; i < uset_getRangeCount(changing); ++i) {
    UChar32 first = 0;
    UChar32 last = 0;
    uset_getItem(changing, i, &first, &last, nullptr, 0, &status);
    ThrowOnFailure(status);
    for (auto c = static_cast<char32_t>(first); c <= static_cast<char32_t>(last); ++c) {
      const std::string form = IcuUpperCase(map.get(), c);
      const auto* p = reinterpret_cast<const unsigned char*>(form.data());
      char32_t upper = 0;
      if (DecodeUtf8(p, p + form.size(), upper) == form.size()) {
        const auto distance = static_cast<int32_t>(upper) - static_cast<int32_t>(c);
        forms.push_back({c, static_cast<uint32_t>(distance) << CharLookup::kValueShift});
      } else {
        forms.push_back({c, static_cast<uint32_t>(long_forms.size()) << CharLookup::kValueShift |
                                CharLookup::kLongForm});
        long_forms.push_back(form);
      }
    }
  }
  return forms;
}

// The table of every code point's kind and upper-case form.
class WordCharTable {
 public:
  // Reads ICU's general categories and full upper-case mappings.
  WordCharTable();

  CharLookup lookup() const { return {blocks_.data(), entries_.data(), long_forms_.data()}; }

 private:
  using Block = std::array<uint32_t, 256>;

  // The number of the block that holds `block`'s entries, stored if new.
  uint16_t Stored(const Block& block, absl::flat_hash_map<std::string, uint16_t>& stored);

  std::vector<uint16_t> blocks_;
  std::vector<uint32_t> entries_;
  std::vector<std::string> long_forms_;
};

WordCharTable::WordCharTable() {
  const std::vector<KindRange> kinds = KindRanges();
  const std::vector<UpperForm> uppers = UpperCaseForms(long_forms_);
  absl::flat_hash_map<std::string, uint16_t> stored;
  // Most blocks are one kind throughout and no case (unassigned, private
  // use, ideographs): those are found without comparing their entries.
  std::array<int, 4> uniform;
  uniform.fill(-1);
  auto range = kinds.begin();
  auto upper = uppers.begin();
  blocks_.resize(kCodePoints / 256);
  for (size_t b = 0; b < blocks_.size(); ++b) {
    const auto first = static_cast<char32_t>(b * 256);
    while (range->limit <= first) ++range;
    const bool no_case = upper == uppers.end() || upper->code_point >= first + 256;
    if (range->limit >= first + 256 && no_case) {
      int& number = uniform[static_cast<size_t>(range->kind)];
      if (number < 0) {
        Block block;
        block.fill(static_cast<uint32_t>(range->kind));
        number = Stored(block, stored);
      }
      blocks_[b] = static_cast<uint16_t>(number);
      continue;
    }
    Block block;
    for (size_t i = 0; i < 256;) {
      while (range->limit <= first + i) ++range;
      const size_t until = std::min<size_t>(256, range->limit - first);
      std::fill(block.begin() + static_cast<ptrdiff_t>(i),
                block.begin() + static_cast<ptrdiff_t>(until), static_cast<uint32_t>(range->kind));
      i = until;
    }
    for (; upper != uppers.end() && upper->code_point < first + 256; ++upper) {
      block[upper->code_point - first] |= upper->value;
    }
    blocks_[b] = Stored(block, stored);
  }
}

uint16_t WordCharTable::Stored(const Block& block,
                               absl::flat_hash_map<std::string, uint16_t>& stored) {
  std::string bytes(reinterpret_cast<const char*>(block.data()), sizeof block);
  const auto [at, added] =
      stored.try_emplace(std::move(bytes), static_cast<uint16_t>(stored.size()));
  if (added) entries_.insert(entries_.end(), block.begin(), block.end());
  return at->second;
}

}  // namespace

CharLookup WordChars() {
  static const WordCharTable table;
  return table.lookup();
}

void AppendUpperCase(std::string_view word, std::string& out) {
  const CharLookup chars = WordChars();
  const auto* p = reinterpret_cast<const unsigned char*>(word.data());
  const auto* const end = p + word.size();
  size_t at = out.size();
  while (p < end) {
    if (out.size() - at < kMaxUpperBytes) out.resize(std::max(2 * out.size(), at + kMaxUpperBytes));
    char* const to = out.data() + at;
    char32_t code_point;
    const size_t n = DecodeUtf8(p, end, code_point);
    const uint32_t entry = n == 0 ? 0 : chars.Entry(code_point);
    if (CharLookup::IsOwnUpperCase(entry)) {
      // A byte that is no UTF-8 stays as it is, as in ICU's mapping.
      const size_t copied = n == 0 ? 1 : n;
      std::memcpy(to, p, copied);
      at += copied;
      p += copied;
    } else {
      at += static_cast<size_t>(chars.WriteUpperCase(code_point, entry, to) - to);
      p += n;
    }
  }
  out.resize(at);
}

}  // namespace qm::words
