#include "tools/cntwords/wordfinder.h"

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>
#include <unicode/utext.h>

#include <algorithm>
#include <stdexcept>

#include "tools/cntwords/splitter.h"
#include "tools/cntwords/utf8.h"
#include "tools/cntwords/wordchars.h"

namespace qm::words {

namespace {

void ThrowOnFailure(UErrorCode status) {
  if (U_FAILURE(status)) throw std::runtime_error(u_errorName(status));
}

const unsigned char* Bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// The length of the valid UTF-8 that `text` begins with.
size_t ValidPrefix(std::string_view text) {
  const auto* const begin = Bytes(text);
  const auto* const end = begin + text.size();
  const auto* p = begin;
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    char32_t ignored;
    const size_t n = DecodeUtf8(p, end, ignored);
    if (n == 0) break;
    p += n;
  }
  return static_cast<size_t>(p - begin);
}

// Calls `piece(text)` for `text` (valid UTF-8), or for its pieces in order
// when it is longer than `limit` (at least 4): each cut where RuleChunkEnd
// says within the first `limit` bytes, or else after the last character that
// ends there.
template <typename Piece>
void ForEachPiece(std::string_view text, size_t limit, Piece&& piece) {
  while (text.size() > limit) {
    size_t cut = RuleChunkEnd(text.data(), limit + 1);
    if (cut == 0) {
      cut = limit;
      while ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    }
    piece(text.substr(0, cut));
    text.remove_prefix(cut);
  }
  piece(text);
}

bool HoldsALetter(std::string_view text) {
  const CharLookup chars = WordChars();
  const auto* p = Bytes(text);
  const auto* const end = p + text.size();
  while (p < end) {
    char32_t code_point;
    const size_t n = DecodeUtf8(p, end, code_point);
    if (n == 0) return false;  // no UTF-8: no text that ICU was given
    if (CharLookup::Kind(chars.Entry(code_point)) == CharKind::kLetter) return true;
    p += n;
  }
  return false;
}

}  // namespace

struct WordFinder::Icu {
  explicit Icu(WordRule rule) {
    UErrorCode status = U_ZERO_ERROR;
    if (rule.normalization == Normalization::kNfc) {
      normalizer = icu::Normalizer2::getNFCInstance(status);
    } else if (rule.normalization == Normalization::kNfkc) {
      normalizer = icu::Normalizer2::getNFKCInstance(status);
    }
    ThrowOnFailure(status);
    if (rule.segmentation == Segmentation::kUax29) {
      breaker.reset(icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
      ThrowOnFailure(status);
    }
  }
  ~Icu() { utext_close(&reading); }
  Icu(const Icu&) = delete;
  Icu& operator=(const Icu&) = delete;

  // `text` (valid UTF-8, fewer than 2^31 bytes) normalised: `text` itself
  // when it is, else `out`, which it fills.
  std::string_view Normalized(std::string_view text, std::string& out) const {
    UErrorCode status = U_ZERO_ERROR;
    const icu::StringPiece piece(text.data(), static_cast<int32_t>(text.size()));
    if (normalizer->isNormalizedUTF8(piece, status)) return text;
    ThrowOnFailure(status);
    out.clear();
    icu::StringByteSink<std::string> sink(&out);
    normalizer->normalizeUTF8(0, piece, sink, nullptr, status);
    ThrowOnFailure(status);
    return out;
  }

  const icu::Normalizer2* normalizer = nullptr;  // none without normalisation
  std::unique_ptr<icu::BreakIterator> breaker;   // none for runs
  UText reading = UTEXT_INITIALIZER;             // the text that `breaker` reads
};

WordFinder::WordFinder(WordRule rule, size_t piece_limit)
    : rule_(rule), piece_limit_(std::max<size_t>(piece_limit, 4)) {}

WordFinder::~WordFinder() = default;

void WordFinder::Trim(size_t bytes) {
  for (std::string* storage : {&buffer_, &normalized_, &key_}) {
    if (storage->capacity() > bytes) *storage = std::string();
  }
}

std::vector<std::string> WordFinder::Words(std::string_view text) {
  std::vector<std::string> words;
  ForEach(text, [&words](std::string_view key) { words.emplace_back(key); });
  return words;
}

void WordFinder::ForEach(std::string_view text, Found found) {
  if (rule_.IsDefault()) {
    ForEachWord(text, buffer_, found);
    return;
  }
  if (!icu_) icu_ = std::make_unique<Icu>(rule_);
  while (!text.empty()) {
    const size_t valid = ValidPrefix(text);
    ForEachPiece(text.substr(0, valid), piece_limit_,
                 [&](std::string_view piece) { ForEachInPiece(piece, found); });
    text.remove_prefix(std::min(valid + 1, text.size()));  // and the byte that is no UTF-8
  }
}

void WordFinder::ForEachInPiece(std::string_view piece, Found found) {
  const icu::Normalizer2* const normalizer = icu_->normalizer;
  const std::string_view text = normalizer ? icu_->Normalized(piece, normalized_) : piece;
  // (A word as long as a piece, which only a piece that normalising
  // lengthened can hold, is left as it is: ICU would not read it.)
  const auto normalized_again = [&](std::string_view key) {
    if (normalizer && HasNonAscii(key) && key.size() <= piece_limit_) {
      key = icu_->Normalized(key, key_);
    }
    found(key);
  };
  if (rule_.segmentation == Segmentation::kRuns) {
    ForEachWord(text, buffer_, normalized_again);
  } else {
    // Normalising may lengthen the text past what ICU reads at once.
    ForEachPiece(text, piece_limit_,
                 [&](std::string_view part) { Segment(part, normalized_again); });
  }
}

void WordFinder::Segment(std::string_view text, Found found) {
  UErrorCode status = U_ZERO_ERROR;
  utext_openUTF8(&icu_->reading, text.data(), static_cast<int64_t>(text.size()), &status);
  ThrowOnFailure(status);
  icu::BreakIterator& breaker = *icu_->breaker;
  breaker.setText(&icu_->reading, status);
  ThrowOnFailure(status);
  int32_t start = breaker.first();
  for (int32_t end = breaker.next(); end != icu::BreakIterator::DONE;
       start = end, end = breaker.next()) {
    const std::string_view piece =
        text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
    if (!HoldsALetter(piece)) continue;
    buffer_.clear();
    AppendUpperCase(piece, buffer_);
    found(buffer_);
  }
}

size_t RuleChunkEnd(const char* data, size_t size) {
  for (size_t i = size; i > 0; --i) {
    const char before = data[i - 1];
    if (before == '\n') return i;
    if ((before == ' ' || before == '\t') && i < size &&
        static_cast<unsigned char>(data[i]) < 0x80) {
      return i;
    }
  }
  return 0;
}

}  // namespace qm::words
