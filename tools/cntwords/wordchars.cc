// The table of character kinds and upper-case forms, from ICU's character
// properties and case mapping.

#include "tools/cntwords/wordchars.h"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/uset.h>
#include <unicode/utypes.h>

#include <absl/container/flat_hash_map.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "tools/cntwords/utf8.h"

namespace qm::words {

namespace {

constexpr char32_t kCodePoints = 0x110000;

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

// Sets the kinds of the letters and the marks, from ICU's ranges of code
// points of one general category.
void SetLettersAndMarks(std::vector<uint32_t>& entries) {
  u_enumCharTypes(
      [](const void* context, UChar32 start, UChar32 limit, UCharCategory type) -> UBool {
        auto& all = *static_cast<std::vector<uint32_t>*>(const_cast<void*>(context));
        const uint32_t mask = U_MASK(type);
        const CharKind kind = (mask & U_GC_L_MASK) != 0   ? CharKind::kLetter
                              : (mask & U_GC_M_MASK) != 0 ? CharKind::kMark
                                                          : CharKind::kSeparator;
        std::fill(all.begin() + start, all.begin() + limit, static_cast<uint32_t>(kind));
        return true;
      },
      &entries);
  for (char32_t edge : {U'\'', U'-', U'\u2019'})
    entries[edge] = static_cast<uint32_t>(CharKind::kEdge);
}

// Sets the upper-case forms of the characters that change when upper-cased
// (ICU's Changes_When_Uppercased); every other character is its own.
void SetUpperCaseForms(std::vector<uint32_t>& entries, std::vector<std::string>& long_forms) {
  UErrorCode status = U_ZERO_ERROR;
  const USet* changing = u_getBinaryPropertySet(UCHAR_CHANGES_WHEN_UPPERCASED, &status);
  ThrowOnFailure(status);
  const auto map = OpenRootCaseMap();
  for (int32_t i = 0; i < uset_getRangeCount(changing); ++i) {
    UChar32 first = 0;
    UChar32 last = 0;
    uset_getItem(changing, i, &first, &last, nullptr, 0, &status);
    ThrowOnFailure(status);
    for (auto c = static_cast<char32_t>(first); c <= static_cast<char32_t>(last); ++c) {
      const std::string form = IcuUpperCase(map.get(), c);
      const auto* p = reinterpret_cast<const unsigned char*>(form.data());
      char32_t upper = 0;
      uint32_t value;
      if (DecodeUtf8(p, p + form.size(), upper) == form.size()) {
        value = static_cast<uint32_t>(static_cast<int32_t>(upper) - static_cast<int32_t>(c))
                << CharLookup::kValueShift;
      } else {
        value = static_cast<uint32_t>(long_forms.size()) << CharLookup::kValueShift |
                CharLookup::kLongForm;
        long_forms.push_back(form);
      }
      entries[c] = (entries[c] & CharLookup::kKindMask) | value;
    }
  }
}

// The table of every code point's kind and upper-case form.
class WordCharTable {
 public:
  // Reads ICU's general categories and full upper-case mappings.
  WordCharTable();

  CharLookup lookup() const { return {blocks_.data(), entries_.data(), long_forms_.data()}; }

 private:
  std::vector<uint16_t> blocks_;
  std::vector<uint32_t> entries_;
  std::vector<std::string> long_forms_;
};

WordCharTable::WordCharTable() {
  std::vector<uint32_t> all(kCodePoints);
  SetLettersAndMarks(all);
  SetUpperCaseForms(all, long_forms_);
  // Blocks with the same entries are stored once.
  absl::flat_hash_map<std::string_view, uint16_t> stored;
  blocks_.resize(kCodePoints / 256);
  for (size_t b = 0; b < blocks_.size(); ++b) {
    const uint32_t* const first = all.data() + b * 256;
    const std::string_view block(reinterpret_cast<const char*>(first), 256 * sizeof(uint32_t));
    const auto [at, added] = stored.try_emplace(block, static_cast<uint16_t>(stored.size()));
    if (added) entries_.insert(entries_.end(), first, first + 256);
    blocks_[b] = at->second;
  }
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
