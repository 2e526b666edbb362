// Character kinds and case mapping from ICU's character properties.

#include "tools/cntwords/wordchars.h"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utypes.h>

#include <memory>
#include <stdexcept>

namespace qm::words {

CharKind KindOf(char32_t code_point) {
  if (code_point == U'\'' || code_point == U'-' || code_point == U'\u2019') return CharKind::kEdge;
  const auto c = static_cast<UChar32>(code_point);
  if ((U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK)) != 0) return CharKind::kLetter;
  return CharKind::kSeparator;
}

namespace {

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

// One case map per thread: a case map may not be shared between threads.
UCaseMap* RootCaseMap() {
  thread_local std::unique_ptr<UCaseMap, CaseMapCloser> map = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCaseMap, CaseMapCloser> made(ucasemap_open("", 0, &status));
    if (U_FAILURE(status)) throw std::runtime_error(u_errorName(status));
    return made;
  }();
  return map.get();
}

}  // namespace

namespace {

void AppendUpperCasePiece(std::string_view piece, std::string& out) {
  const size_t start = out.size();
  // Upper-casing lengthens a text at most threefold (U+0390 gives three
  // characters); try a size that usually fits first.
  size_t room = piece.size() + piece.size() / 2 + 16;
  for (;;) {
    out.resize(start + room);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t written =
        ucasemap_utf8ToUpper(RootCaseMap(), out.data() + start, static_cast<int32_t>(room),
                             piece.data(), static_cast<int32_t>(piece.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      room = static_cast<size_t>(written);
      continue;
    }
    if (U_FAILURE(status)) throw std::runtime_error(u_errorName(status));
    out.resize(start + static_cast<size_t>(written));
    return;
  }
}

}  // namespace

void AppendUpperCase(std::string_view word, std::string& out) {
  // The mapping goes character by character, so a word of any length is
  // mapped in pieces that ICU's 32-bit lengths can hold, cut before a
  // character's first byte.
  constexpr size_t kPiece = size_t{1} << 20;
  while (word.size() > kPiece) {
    size_t cut = kPiece;
    while ((static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
    AppendUpperCasePiece(word.substr(0, cut), out);
    word.remove_prefix(cut);
  }
  AppendUpperCasePiece(word, out);
}

}  // namespace qm::words
