/*
 * On the first Read, stacks readers over the descriptor: a head that can be inspected without
 * consuming it, a decompressor if a signature is found, a second head for the byte-order mark, and
 * a converter unless the text is UTF-8. Later reads go straight to the top layer.
 */
#include "tools/cntwords/decoding.h"

#include "tools/cntwords/compressed.h"

namespace qm::words {

TextSource::TextSource(int fd, const Decoding& decoding)
    : decoding_(decoding), file_(fd), file_head_(file_) {}

size_t TextSource::Read(char* data, size_t size) {
  if (text_ == nullptr) Open();
  return text_->Read(data, size);
}

unsigned long long TextSource::undecodable_bytes() const {
  return converted_ ? converted_->undecodable_bytes() : 0;
}

void TextSource::Open() {
  ByteSource* bytes = &file_head_;
  const Compression compression = CompressionOf(file_head_.Head(kSignatureSize));
  if (compression != Compression::kNone) {
    decompressed_ = Decompressing(compression, file_head_, decoding_.threads);
    bytes = decompressed_.get();
  }
  text_head_ = std::make_unique<HeadSource>(*bytes);
  if (decoding_.encoding) {
    encoding_ = *decoding_.encoding;
  } else if (const auto mark = ByteOrderMarkOf(text_head_->Head(kByteOrderMarkSize))) {
    // Reached only when no encoding is named: "\xFF\xFEx" named ISO-8859-1 keeps its first bytes
    // and reads as "ÿþx".
    text_head_->Skip(mark->bytes.size());
    encoding_ = mark->encoding;
  }
  if (!IsUtf8Name(encoding_)) {
    converted_ = std::make_unique<ConvertingSource>(*text_head_, encoding_);
    text_ = converted_.get();
  } else {
    text_ = text_head_.get();
  }
}

}  // namespace qm::words
