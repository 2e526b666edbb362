// Text in encodings other than UTF-8, converted to UTF-8 with ICU's
// converters, and the byte-order marks that name an encoding at the start
// of a text.
#pragma once

#include <unicode/ucnv.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tools/cntwords/bytesource.h"

namespace qm::words {

// A byte-order mark: the encoding it names and its bytes.
struct ByteOrderMark {
  std::string_view encoding;  // "UTF-16LE"
  std::string_view bytes;
};

// The most bytes that a byte-order mark takes.
inline constexpr size_t kByteOrderMarkSize = 4;

// The byte-order mark that `head` (the first bytes of a text) begins with:
// UTF-8, UTF-16 or UTF-32 in either byte order; none when it begins with
// none.  FF FE 00 00 is UTF-32LE's mark, not UTF-16LE's and a NUL.
std::optional<ByteOrderMark> ByteOrderMarkOf(std::string_view head);

// True when ICU has a converter for the encoding `name`, in any of the
// spellings it knows ("ISO-8859-1", "latin1", "windows-1252", "UTF-16").
bool IsKnownEncoding(const std::string& name);

// True when `name` is a spelling of UTF-8 ("UTF-8", "utf8"): text that
// needs no conversion.
bool IsUtf8Name(const std::string& name);

// The text of `source`, in the encoding `name` (one that IsKnownEncoding
// accepts), converted to UTF-8.  `source` outlives it.  Each sequence that
// is no text in that encoding (a byte that it leaves unassigned, an
// unpaired surrogate, a sequence cut by the end) becomes U+FFFD, which
// separates words, and its bytes are counted.
class ConvertingSource final : public ByteSource {
 public:
  ConvertingSource(ByteSource& source, const std::string& name);
  ConvertingSource(const ConvertingSource&) = delete;  // ICU holds the count's address
  ConvertingSource& operator=(const ConvertingSource&) = delete;

  size_t Read(char* data, size_t size) override;
  unsigned long long file_bytes() const override { return source_.file_bytes(); }

  // The bytes read so far that were no text in the encoding.
  unsigned long long undecodable_bytes() const { return undecodable_; }

 private:
  struct CloseConverter {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
  };
  using Converter = std::unique_ptr<UConverter, CloseConverter>;

  bool Fill();

  ByteSource& source_;
  Converter from_;
  Converter to_utf8_;
  std::string block_;  // bytes read from the source
  size_t at_ = 0;
  size_t end_ = 0;
  bool source_ended_ = false;
  bool done_ = false;
  UChar pivot_[4096];
  UChar* pivot_source_ = pivot_;
  UChar* pivot_target_ = pivot_;
  unsigned long long undecodable_ = 0;
};

}  // namespace qm::words
