// The decoders that cntwords could read compressed input with, timed on the
// same files: each candidate decodes a file to its end into a 1 MiB buffer
// that is reused (as cntwords' chunks are), and the best of a few runs is
// given in MB of decompressed text a second.  The format is told by the
// file's first bytes.
// Usage: bench_decoders [RUNS] FILE...
#include <archive.h>
#include <bzlib.h>
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
// Streaming decoders allocate one buffer of this size per call and overwrite it on each round, so
// the text is counted and not kept. Libdeflate below doesn't use it, as it needs room for a whole
// member.
constexpr size_t kOut = size_t{1} << 20;

// Each decoder takes the whole compressed file (read once, before the clock
// starts) and gives the bytes it decoded; it throws on a fault.
using Decoder = size_t (*)(const Bytes& in);

size_t Zlib(const Bytes& in) {
  z_stream z{};
  // 15 allows the largest deflate window, 32 KiB, and the added 16 makes zlib expect a gzip header
  // and trailer in place of its own wrapper.
  if (inflateInit2(&z, 15 + 16) != Z_OK) throw std::runtime_error("inflateInit2");
  Bytes out(kOut);
  size_t total = 0;
  z.next_in = const_cast<unsigned char*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  for (;;) {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int r = inflate(&z, Z_NO_FLUSH);
    total += out.size() - z.avail_out;
    if (r == Z_STREAM_END) {
      if (z.avail_in == 0) break;
      // A gzip file may hold several members end to end. The reset keeps next_in and avail_in, so
      // decoding goes on at the byte after the trailer.
      inflateReset(&z);  // the next member
      continue;
    }
    // Input cut short ends here as well: once inflate can make no progress it returns Z_BUF_ERROR,
    // which stops the loop.
    if (r != Z_OK) throw std::runtime_error("inflate");
  }
  inflateEnd(&z);
  return total;
}

size_t Isal(const Bytes& in) {
  auto* state = new inflate_state;
  isal_inflate_init(state);
  // Set after the init, which clears it; without it the gzip header would be read as raw deflate
  // data.
  state->crc_flag = ISAL_GZIP;
  state->next_in = const_cast<unsigned char*>(in.data());
  state->avail_in = static_cast<uint32_t>(in.size());
  Bytes out(kOut);
  size_t total = 0;
  for (;;) {
    state->next_out = out.data();
    state->avail_out = static_cast<uint32_t>(out.size());
    if (isal_inflate(state) != ISAL_DECOMP_OK) throw std::runtime_error("isal_inflate");
    total += out.size() - state->avail_out;
    // The return code is the same in the middle of a member and at its end, so the end has to be
    // read from block_state.
    if (state->block_state == ISAL_BLOCK_FINISH) {
      if (state->avail_in == 0) break;
      unsigned char* next = state->next_in;
      const uint32_t left = state->avail_in;
      isal_inflate_reset(state);
      state->crc_flag = ISAL_GZIP;
      state->next_in = next;
      state->avail_in = left;
    }
  }
  delete state;
  return total;
}

// Whole buffers only: the output must hold a member's whole text, so it is
// sized from the trailer's length (the text modulo 2^32) and grown on a
// short buffer.
size_t Libdeflate(const Bytes& in) {
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  size_t total = 0;
  size_t at = 0;
  Bytes out;
  while (at < in.size()) {
    // The last four bytes, lowest first: 40 42 0f 00 (hex) gives 0x000f4240, a guess of 1000000.
    // They belong to the file's last member, so an earlier, longer member can still overflow the
    // guess and take the doubling path.
    size_t guess = in.size() >= 4
                       ? (size_t{in[in.size() - 4]} | size_t{in[in.size() - 3]} << 8 |
                          size_t{in[in.size() - 2]} << 16 | size_t{in[in.size() - 1]} << 24)
                       : 0;
    // The extra byte keeps the buffer from being empty when the guess is 0; doubling a size of 0
    // would never make it grow.
    if (out.size() < guess + 1) out.resize(guess + 1);
    for (;;) {
      size_t used = 0;
      size_t made = 0;
      // The _ex form reports how much input the member took, which is how the next one is found.
      // On a short buffer `at` stays put, so the retry decodes the same member from its start.
      const libdeflate_result r = libdeflate_gzip_decompress_ex(
          d, in.data() + at, in.size() - at, out.data(), out.size(), &used, &made);
      if (r == LIBDEFLATE_INSUFFICIENT_SPACE) {
        out.resize(out.size() * 2);
        continue;
      }
      if (r != LIBDEFLATE_SUCCESS) throw std::runtime_error("libdeflate");
      at += used;
      total += made;
      break;
    }
  }
  libdeflate_free_decompressor(d);
  return total;
}

size_t Bzip2(const Bytes& in) {
  bz_stream b{};
  if (BZ2_bzDecompressInit(&b, 0, 0) != BZ_OK) throw std::runtime_error("BZ2 init");
  Bytes out(kOut);
  size_t total = 0;
  b.next_in = reinterpret_cast<char*>(const_cast<unsigned char*>(in.data()));
  b.avail_in = static_cast<unsigned>(in.size());
  for (;;) {
    b.next_out = reinterpret_cast<char*>(out.data());
    b.avail_out = static_cast<unsigned>(out.size());
    const int r = BZ2_bzDecompress(&b);
    total += out.size() - b.avail_out;
    if (r == BZ_STREAM_END) {
      if (b.avail_in == 0) break;
      // bzlib has no reset call, so each further stream needs an end and a new init. Clearing the
      // struct also wipes the input position, which is why it is saved first.
      char* next = b.next_in;
      const unsigned left = b.avail_in;
      BZ2_bzDecompressEnd(&b);
      b = bz_stream{};
      BZ2_bzDecompressInit(&b, 0, 0);
      b.next_in = next;
      b.avail_in = left;
      continue;
    }
    if (r != BZ_OK) throw std::runtime_error("BZ2_bzDecompress");
  }
  BZ2_bzDecompressEnd(&b);
  return total;
}

size_t XzWith(const Bytes& in, uint32_t threads) {
  lzma_stream s = LZMA_STREAM_INIT;
  lzma_ret r;
  if (threads <= 1) {
    // UINT64_MAX means no memory limit. LZMA_CONCATENATED makes the library pass from one stream
    // to the next itself, so the loop below needs no restart.
    r = lzma_stream_decoder(&s, UINT64_MAX, LZMA_CONCATENATED);
  } else {
    // Threads share the work by xz blocks, so a file written as a single block gains little from
    // them.
    lzma_mt mt{};
    mt.threads = threads;
    mt.flags = LZMA_CONCATENATED;
    mt.memlimit_threading = UINT64_MAX;
    mt.memlimit_stop = UINT64_MAX;
    r = lzma_stream_decoder_mt(&s, &mt);
  }
  if (r != LZMA_OK) throw std::runtime_error("lzma init");
  Bytes out(kOut);
  size_t total = 0;
  s.next_in = in.data();
  s.avail_in = in.size();
  for (;;) {
    s.next_out = out.data();
    s.avail_out = out.size();
    // With LZMA_CONCATENATED, LZMA_STREAM_END comes only under LZMA_FINISH, which tells the
    // decoder that no more input will follow.
    r = lzma_code(&s, LZMA_FINISH);
    total += out.size() - s.avail_out;
    if (r == LZMA_STREAM_END) break;
    if (r != LZMA_OK) throw std::runtime_error("lzma_code");
  }
  lzma_end(&s);
  return total;
}

size_t Xz(const Bytes& in) {
  return XzWith(in, 1);
}

size_t XzThreads(const Bytes& in) {
  // hardware_concurrency may return 0 when the number is unknown; XzWith then takes the
  // single-threaded decoder.
  return XzWith(in, std::thread::hardware_concurrency());
}

size_t Zstd(const Bytes& in) {
  ZSTD_DStream* z = ZSTD_createDStream();
  Bytes out(kOut);
  size_t total = 0;
  ZSTD_inBuffer input{in.data(), in.size(), 0};
  while (input.pos < input.size) {
    ZSTD_outBuffer output{out.data(), out.size(), 0};
    // The result is a hint for the next read size, or an error code, so the text is counted from
    // output.pos. After a frame ends, the next call starts on the following one.
    const size_t r = ZSTD_decompressStream(z, &output, &input);
    if (ZSTD_isError(r)) throw std::runtime_error("zstd");
    total += output.pos;
  }
  // What the last call left in the decoder.
  for (;;) {
    ZSTD_outBuffer output{out.data(), out.size(), 0};
    const size_t r = ZSTD_decompressStream(z, &output, &input);
    if (ZSTD_isError(r)) throw std::runtime_error("zstd");
    total += output.pos;
    if (output.pos == 0) break;
  }
  ZSTD_freeDStream(z);
  return total;
}

// libarchive's one reader for every format: its filters, over the raw
// format, read from the buffer in 1 MiB blocks.
size_t Libarchive(const Bytes& in) {
  archive* a = archive_read_new();
  archive_read_support_filter_all(a);
  archive_read_support_format_raw(a);
  if (archive_read_open_memory(a, in.data(), in.size()) != ARCHIVE_OK) {
    throw std::runtime_error("archive_read_open_memory");
  }
  archive_entry* entry;
  // The raw format presents the decompressed stream as one entry, whose header must be read before
  // its data.
  if (archive_read_next_header(a, &entry) != ARCHIVE_OK) throw std::runtime_error("no entry");
  Bytes out(kOut);
  size_t total = 0;
  for (;;) {
    const la_ssize_t n = archive_read_data(a, out.data(), out.size());
    if (n < 0) throw std::runtime_error(archive_error_string(a));
    if (n == 0) break;
    total += static_cast<size_t>(n);
  }
  archive_read_free(a);
  return total;
}

struct Candidate {
  const char* name;
  Decoder decode;
};

struct Format {
  const char* name;
  const char* magic;
  // Kept apart because the xz magic ends in a zero byte: strlen would give 5, not 6.
  size_t magic_size;
  std::vector<Candidate> candidates;
};

// Built on the first call and kept until exit, so the pointers FormatOf returns stay valid.
const std::vector<Format>& Formats() {
  static const std::vector<Format> formats = {
      {"gzip",
       "\x1f\x8b",
       2,
       {{"zlib", Zlib}, {"isa-l", Isal}, {"libdeflate", Libdeflate}, {"libarchive", Libarchive}}},
      {"bzip2", "BZh", 3, {{"libbz2", Bzip2}, {"libarchive", Libarchive}}},
      {"xz",
       "\xfd\x37\x7a\x58\x5a\x00",
       6,
       {{"liblzma", Xz}, {"liblzma-mt", XzThreads}, {"libarchive", Libarchive}}},
      {"zstd", "\x28\xb5\x2f\xfd", 4, {{"libzstd", Zstd}, {"libarchive", Libarchive}}},
  };
  return formats;
}

const Format* FormatOf(const Bytes& in) {
  for (const Format& f : Formats()) {
    // The size is tested first so that memcmp never reads past the end of a short or empty input.
    if (in.size() >= f.magic_size && std::memcmp(in.data(), f.magic, f.magic_size) == 0) return &f;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  int runs = 3;
  // A first argument of 5 sets five runs; words.gz converts to 0 and is taken as a file.
  if (argc > 1 && std::atoi(argv[1]) > 0) {
    runs = std::atoi(argv[1]);
    first = 2;
  }
  std::printf("%-8s %-12s %10s %10s %12s\n", "format", "decoder", "best ms", "MB/s", "text bytes");
  for (int i = first; i < argc; ++i) {
    std::ifstream file(argv[i], std::ios::binary);
    const Bytes in((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const Format* format = FormatOf(in);
    if (format == nullptr) {
      std::fprintf(stderr, "bench_decoders: %s: not a compressed file\n", argv[i]);
      return 1;
    }
    for (const Candidate& c : format->candidates) {
      double best = 0;
      size_t bytes = 0;
      for (int run = 0; run < runs; ++run) {
        // The time covers the decoder's setup and its output buffer too, since each call makes its
        // own.
        const auto start = std::chrono::steady_clock::now();
        bytes = c.decode(in);
        const double s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (run == 0 || s < best) best = s;
      }
      // For 200000000 bytes in a best time of 0.5 s this prints 500.0 ms and 400 MB/s, with a
      // megabyte as 10^6 bytes.
      std::printf("%-8s %-12s %10.1f %10.0f %12zu\n", format->name, c.name, best * 1000,
                  static_cast<double>(bytes) / 1e6 / best, bytes);
    }
  }
  return 0;
}
