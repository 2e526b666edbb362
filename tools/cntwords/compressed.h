// Compressed input, recognised by its first bytes (not by its name) and
// read decompressed: gzip (1f 8b), bzip2 ("BZh"), xz (fd 37 7a 58 5a 00)
// and zstd (28 b5 2f fd).  A file may hold several members (gzip), streams
// (bzip2, xz) or frames (zstd, skippable ones among them), one after
// another: they are read as one text.  Bytes after the last one that begin
// no other are corrupt data.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "tools/cntwords/bytesource.h"

namespace qm::words {

enum class Compression { kNone, kGzip, kBzip2, kXz, kZstd };

// The most bytes that CompressionOf looks at.
inline constexpr size_t kSignatureSize = 6;

// The compression whose signature `head` (the first bytes of a file, up to
// kSignatureSize) begins with; kNone for none.
Compression CompressionOf(std::string_view head);

// The decompressed bytes of `compressed`, which holds data in
// `compression` (not kNone) from its first byte on and outlives the
// result.  xz data in several blocks is decoded on up to `threads` threads.
// Read raises MessageError for data that is corrupt ("corrupt gzip data
// (checksum mismatch)") or ends too soon ("truncated xz data"), and
// std::bad_alloc when the decoder's memory cannot be had.
std::unique_ptr<ByteSource> Decompressing(Compression compression, ByteSource& compressed,
                                          int threads);

}  // namespace qm::words
