// An input as the counter reads it: decompressed when its first bytes are
// a compressed format's signature (compressed.h), then converted to UTF-8
// from the encoding that the command line names, or else from the one that
// a byte-order mark at its start names (encodings.h).  A byte-order mark
// that is recognised is removed; a text without either is read as UTF-8.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tools/cntwords/bytesource.h"
#include "tools/cntwords/encodings.h"

namespace qm::words {

// How the inputs are to be read.
struct Decoding {
  // --encoding: the texts' encoding, whatever their first bytes are.
  std::optional<std::string> encoding;
  // The threads that one decoder may use (xz's, on data in several blocks).
  int threads = 1;
};

class TextSource final : public ByteSource {
 public:
  // The text of the descriptor `fd`, which stays the caller's to close, read
  // as `decoding` says (which outlives it).  The first Read tells what the
  // input holds.
  TextSource(int fd, const Decoding& decoding);
  TextSource(const TextSource&) = delete;
  TextSource& operator=(const TextSource&) = delete;

  size_t Read(char* data, size_t size) override;
  unsigned long long file_bytes() const override { return file_.file_bytes(); }

  // The encoding that the text is read in: the one named, that of its
  // byte-order mark, or "UTF-8".
  const std::string& encoding() const { return encoding_; }
  // The bytes read so far that were no text in that encoding, when it is
  // not UTF-8 (whose invalid bytes the chunk reader counts): 0 otherwise.
  unsigned long long undecodable_bytes() const;

 private:
  void Open();

  const Decoding& decoding_;
  DescriptorSource file_;
  HeadSource file_head_;
  std::unique_ptr<ByteSource> decompressed_;
  std::unique_ptr<HeadSource> text_head_;
  std::unique_ptr<ConvertingSource> converted_;
  ByteSource* text_ = nullptr;  // the top layer, once open
  std::string encoding_ = "UTF-8";
};

}  // namespace qm::words
