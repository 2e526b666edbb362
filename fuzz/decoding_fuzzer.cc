// cntwords' input layers over arbitrary bytes: each decompressor and the
// conversion from a few encodings.  Reading never crashes; it ends, or
// raises MessageError for data that is corrupt or cut short, and it comes
// to the same whatever the pieces it is read and written in.  What the
// conversion gives is valid UTF-8.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "tools/cntwords/bytesource.h"
#include "tools/cntwords/compressed.h"
#include "tools/cntwords/encodings.h"
#include "tools/cntwords/messageerror.h"
#include "tools/cntwords/utf8.h"

namespace {

using qm::words::ByteSource;
using qm::words::Compression;

// The bytes of `data`, `piece` bytes a read at most.
class PiecesSource final : public ByteSource {
 public:
  PiecesSource(std::string_view data, size_t piece) : data_(data), piece_(piece) {}
  size_t Read(char* out, size_t size) override {
    const size_t n = std::min({size, piece_, data_.size() - at_});
    std::memcpy(out, data_.data() + at_, n);
    at_ += n;
    return n;
  }
  unsigned long long file_bytes() const override { return at_; }

 private:
  std::string_view data_;
  size_t piece_;
  size_t at_ = 0;
};

constexpr Compression kCompressions[] = {Compression::kGzip, Compression::kBzip2, Compression::kXz,
                                         Compression::kZstd};
constexpr const char* kEncodings[] = {"UTF-16LE",  "UTF-16",      "UTF-32BE",
                                      "Shift_JIS", "ISO-2022-JP", "windows-1252"};

// What the layer `kind` makes of `data`, read in pieces of `piece` bytes
// into pieces of `size`, none when it raises MessageError (xz's on `threads` threads).
std::optional<std::string> Read(unsigned kind, std::string_view data, size_t piece, size_t size,
                                int threads) {
  PiecesSource source(data, piece);
  std::unique_ptr<ByteSource> layer;
  if (kind < std::size(kCompressions)) {
    layer = qm::words::Decompressing(kCompressions[kind], source, threads);
  } else {
    layer = std::make_unique<qm::words::ConvertingSource>(
        source, kEncodings[(kind - std::size(kCompressions)) % std::size(kEncodings)]);
  }
  std::string all;
  std::string block(size, '\0');
  try {
    while (const size_t n = layer->Read(block.data(), block.size())) {
      all.append(block.data(), n);
      FUZZ_CHECK(all.size() < (size_t{64} << 20));
    }
  } catch (const qm::words::MessageError&) {
    return std::nullopt;
  }
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const unsigned kind = data[0] % (std::size(kCompressions) + std::size(kEncodings));
  const size_t piece = 1 + data[1] % 16;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::optional<std::string> whole = Read(kind, bytes, 1 << 20, 1 << 16, 1);
  FUZZ_CHECK(Read(kind, bytes, piece, 1 + data[1] / 16, 2) == whole);
  if (whole && kind >= std::size(kCompressions)) {
    const auto* text = reinterpret_cast<const unsigned char*>(whole->data());
    FUZZ_CHECK(qm::words::CountInvalidUtf8(text, text + whole->size()) == 0);
  }
  return 0;
}
