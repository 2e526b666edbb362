/*
 * Prepares input for tests in memory. Compressed picks one of four library encoders, each of which
 * sizes its buffer for the worst case, compresses the text and cuts the buffer to the length
 * written. Utf16 and Utf32 share CodePoints for decoding and AppendUnit for the byte order.
 * MemoryDescriptor and StringSource offer the same bytes through a descriptor or through a
 * ByteSource, and ReadAll drains such a source. Library failures are thrown as exceptions.
 */
#include "testing/cntwordsinput.h"

#include <bzlib.h>
#include <lzma.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "tools/cntwords/utf8.h"

namespace qm::testing {

namespace {

// Window bits of 15 ask for the largest window, and the 16 added to them asks for a gzip wrapper
// instead of zlib's. The fixed name and time keep the header the same from run to run.
std::string Gzip(std::string_view text) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  gz_header header{};
  char name[] = "T.TXT";
  header.name = reinterpret_cast<Bytef*>(name);
  header.time = 1700000000;
  // zlib keeps a pointer to the header and reads it during deflate, so header and name must live
  // until then. The call also comes before deflateBound, which counts the header in.
  deflateSetHeader(&z, &header);
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // A single call has to finish the stream, so anything but Z_STREAM_END, even Z_OK for a full
  // buffer, counts as a failure.
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string Bzip2(std::string_view text) {
  // The library's documented worst case is the input plus one percent plus 600 bytes.
  std::string out(text.size() + text.size() / 100 + 600, '\0');
  // Holds the room available on entry to the library and the length written on return.
  auto size = static_cast<unsigned>(out.size());
  if (BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(text.data()),
                               static_cast<unsigned>(text.size()), 9, 0, 0) != BZ_OK) {
    throw std::runtime_error("BZ2_bzBuffToBuffCompress");
  }
  out.resize(size);
  return out;
}

std::string Xz(std::string_view text, size_t block) {
  lzma_stream s = LZMA_STREAM_INIT;
  lzma_mt mt{};
  mt.threads = 2;
  mt.block_size = block;
  mt.preset = 6;
  mt.check = LZMA_CHECK_CRC64;
  // Block size 0 takes the plain encoder; any other size takes the threaded one, which starts a
  // new block after that many bytes. Preset and check are the same on both ways.
  const lzma_ret started =
      block == 0 ? lzma_easy_encoder(&s, 6, LZMA_CHECK_CRC64) : lzma_stream_encoder_mt(&s, &mt);
  if (started != LZMA_OK) throw std::runtime_error("lzma encoder");
  // The bound is reckoned for a one-call encoding; the extra 4096 bytes leave room for the headers
  // of further blocks.
  std::string out(lzma_stream_buffer_bound(text.size()) + 4096, '\0');
  s.next_in = reinterpret_cast<const uint8_t*>(text.data());
  s.avail_in = text.size();
  s.next_out = reinterpret_cast<uint8_t*>(out.data());
  s.avail_out = out.size();
  lzma_ret r;
  // The encoder may return LZMA_OK before it is done, so it is called with LZMA_FINISH until it
  // reports something else.
  do {
    r = lzma_code(&s, LZMA_FINISH);
  } while (r == LZMA_OK);
  if (r != LZMA_STREAM_END) throw std::runtime_error("lzma_code");
  out.resize(s.total_out);
  lzma_end(&s);
  return out;
}

std::string Zstd(std::string_view text) {
  ZSTD_CCtx* context = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);  // as zstd(1) writes
  std::string out(ZSTD_compressBound(text.size()), '\0');
  const size_t size = ZSTD_compress2(context, out.data(), out.size(), text.data(), text.size());
  ZSTD_freeCCtx(context);
  // The result is either a length or an error code in the same type, so it is tested before it is
  // used as a size. It is a plain value and outlives the context.
  if (ZSTD_isError(size)) throw std::runtime_error("ZSTD_compress2");
  out.resize(size);
  return out;
}

// The code points of `utf8`, which must be valid.
std::u32string CodePoints(std::string_view utf8) {
  std::u32string code_points;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p < end) {
    char32_t c;
    const size_t n = words::DecodeUtf8(p, end, c);
    // A length of 0 means that nothing could be decoded; going on would also leave p where it is
    // and never end the loop.
    if (n == 0) throw std::invalid_argument("not UTF-8");
    code_points += c;
    p += n;
  }
  return code_points;
}

// Shifts out one byte at a time: 0x20AC in two bytes gives AC 20 in little-endian order and 20 AC
// in big-endian order.
void AppendUnit(std::string& out, uint32_t unit, int bytes, bool little_endian) {
  for (int i = 0; i < bytes; ++i) {
    const int shift = 8 * (little_endian ? i : bytes - 1 - i);
    out += static_cast<char>((unit >> shift) & 0xFF);
  }
}

}  // namespace

std::string Compressed(words::Compression compression, std::string_view text, size_t xz_block) {
  switch (compression) {
    case words::Compression::kGzip:
      return Gzip(text);
    case words::Compression::kBzip2:
      return Bzip2(text);
    case words::Compression::kXz:
      return Xz(text, xz_block);
    case words::Compression::kZstd:
      return Zstd(text);
    case words::Compression::kNone:
      break;
  }
  // Reached for kNone, which gives the text back unchanged.
  return std::string(text);
}

std::string Utf16(std::string_view utf8, bool little_endian) {
  std::string out;
  for (char32_t c : CodePoints(utf8)) {
    if (c < 0x10000) {
      AppendUnit(out, c, 2, little_endian);
    } else {
      // The offset from 0x10000 has 20 bits, ten for each half: U+1F600 has the offset F600, which
      // gives D83D and DE00.
      AppendUnit(out, 0xD800 + ((c - 0x10000) >> 10), 2, little_endian);
      AppendUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF), 2, little_endian);
    }
  }
  return out;
}

std::string Utf32(std::string_view utf8, bool little_endian) {
  std::string out;
  for (char32_t c : CodePoints(utf8)) AppendUnit(out, c, 4, little_endian);
  return out;
}

int MemoryDescriptor(std::string_view bytes) {
  const int fd = memfd_create("cntwords-input", MFD_CLOEXEC);
  if (fd < 0) throw std::runtime_error("memfd_create");
  // A write may take only part of the bytes, so the loop goes on from what is done.
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) throw std::runtime_error("write");
    done += static_cast<size_t>(n);
  }
  // Writing left the offset at the end, where a reader would find nothing.
  lseek(fd, 0, SEEK_SET);
  return fd;
}

// The smallest of the caller's room, the piece size and the rest decides: five bytes in pieces of
// 2 come as 2, 2, 1 and then 0. The 0 means the end, so the piece size must not be 0.
size_t StringSource::Read(char* data, size_t size) {
  const size_t n = std::min({size, piece_, bytes_.size() - at_});
  std::memcpy(data, bytes_.data() + at_, n);
  at_ += n;
  return n;
}

// Stops at the first read of 0 bytes, so size must be at least 1.
std::string ReadAll(words::ByteSource& source, size_t size) {
  std::string all;
  std::string block(size, '\0');
  while (const size_t n = source.Read(block.data(), block.size())) all.append(block.data(), n);
  return all;
}

}  // namespace qm::testing
