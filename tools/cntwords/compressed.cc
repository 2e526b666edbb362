#include "tools/cntwords/compressed.h"

#include <bzlib.h>
#include <isa-l/igzip_lib.h>
#include <lzma.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "tools/cntwords/messageerror.h"

namespace qm::words {

namespace {

struct Signature {
  Compression compression;
  std::string_view bytes;
};

constexpr Signature kSignatures[] = {
    {Compression::kGzip, std::string_view("\x1f\x8b", 2)},
    {Compression::kBzip2, "BZh"},
    {Compression::kXz, std::string_view("\xfd\x37\x7a\x58\x5a\x00", 6)},
    {Compression::kZstd, std::string_view("\x28\xb5\x2f\xfd", 4)},
};

MessageError Corrupt(std::string_view format, std::string_view detail) {
  return MessageError("corrupt " + std::string(format) + " data (" + std::string(detail) + ")");
}

MessageError Truncated(std::string_view format) {
  return MessageError("truncated " + std::string(format) + " data");
}

// The compressed bytes, read a block at a time.
class CompressedInput {
 public:
  explicit CompressedInput(ByteSource& source) : source_(source), block_(kBlockSize) {}

  // Reads the next block once all of the last one is taken; false when
  // the source has ended and all of it is taken.
  bool Fill() {
    if (at_ < end_) return true;
    if (ended_) return false;
    at_ = 0;
    end_ = source_.Read(reinterpret_cast<char*>(block_.data()), block_.size());
    ended_ = end_ == 0;
    return !ended_;
  }
  unsigned char* next() { return block_.data() + at_; }
  size_t available() const { return end_ - at_; }
  void Take(size_t n) { at_ += n; }
  unsigned long long file_bytes() const { return source_.file_bytes(); }

 private:
  static constexpr size_t kBlockSize = size_t{128} << 10;
  ByteSource& source_;
  std::vector<unsigned char> block_;
  size_t at_ = 0;
  size_t end_ = 0;
  bool ended_ = false;
};

// What one call of a decoder came to: the bytes of text it gave, and
// whether a part (a member, stream or frame) ended with them.
struct Step {
  size_t produced = 0;
  bool part_done = false;
};

// Data in parts one after another: the reading that the decoders share.
// Each part after the first begins where the last ended, and the data
// ends after a whole part; an end anywhere else is data cut short.
class PartsSource : public ByteSource {
 public:
  PartsSource(ByteSource& compressed, std::string_view format)
      : input_(compressed), format_(format) {}

  size_t Read(char* data, size_t size) final {
    size_t made = 0;
    while (made < size) {
      if (part_done_) {
        if (!input_.Fill()) break;  // the end, after a whole part
        StartPart(input_);
        part_done_ = false;
      }
      const bool more = input_.Fill();
      // The libraries count in 32 bits: no call is given more than 1 GiB.
      const size_t room = std::min<size_t>(size - made, size_t{1} << 30);
      const Step step = Decode(input_, more, data + made, room);
      made += step.produced;
      part_done_ = step.part_done;
      if (!part_done_ && !more && step.produced == 0) throw Truncated(format_);
    }
    return made;
  }

  unsigned long long file_bytes() const final { return input_.file_bytes(); }

 protected:
  // Begins the next part, whose first bytes `input` holds.
  virtual void StartPart(CompressedInput& input) = 0;
  // Decodes what it can of `input` (whose source has ended unless `more`)
  // into the `size` bytes (at least 1) at `out`, taking what it used.
  // Raises MessageError for corrupt data.
  virtual Step Decode(CompressedInput& input, bool more, char* out, size_t size) = 0;

 private:
  CompressedInput input_;
  std::string_view format_;
  bool part_done_ = false;
};

// The header of a gzip member, read as its bytes come: ten bytes, then the
// fields that its flags announce.
class GzipHeader {
 public:
  // Reads header bytes from `p` on, up to `end`, moving `p` past them; true
  // once the header is complete.  Raises MessageError for bytes that are no
  // header.
  bool Read(const unsigned char*& p, const unsigned char* end) {
    while (part_ != Part::kDone && p < end) {
      switch (part_) {
        case Part::kFixed:
          fixed_[have_++] = *p++;
          if (have_ == sizeof fixed_) EndFixed();
          break;
        case Part::kExtraLength:
          extra_ |= size_t{*p++} << (8 * have_++);
          if (have_ == 2) Next(extra_ == 0 ? Part::kName : Part::kExtra);
          break;
        case Part::kExtra:
        case Part::kHeaderCrc: {
          const size_t n = std::min(extra_ - have_, static_cast<size_t>(end - p));
          p += n;
          have_ += n;
          if (have_ == extra_) Next(part_ == Part::kExtra ? Part::kName : Part::kDone);
          break;
        }
        case Part::kName:
        case Part::kComment:
          if (*p++ == 0) Next(part_ == Part::kName ? Part::kComment : Part::kHeaderCrc);
          break;
        case Part::kDone:
          break;
      }
    }
    return part_ == Part::kDone;
  }

 private:
  enum class Part { kFixed, kExtraLength, kExtra, kName, kComment, kHeaderCrc, kDone };
  static constexpr unsigned kHeaderCrc = 2, kExtra = 4, kName = 8, kComment = 16;

  void EndFixed() {
    if (fixed_[0] != 0x1f || fixed_[1] != 0x8b) throw Corrupt("gzip", "invalid member header");
    if (fixed_[2] != 8) throw Corrupt("gzip", "unknown method");
    flags_ = fixed_[3];
    if (flags_ & 0xE0) throw Corrupt("gzip", "invalid member header");  // reserved flags
    Next(Part::kExtraLength);
  }

  // Goes on to `part`, or past it when the flags announce no such field.
  void Next(Part part) {
    have_ = 0;
    extra_ = part == Part::kHeaderCrc ? 2 : extra_;
    if (part == Part::kExtraLength && !(flags_ & kExtra)) part = Part::kName;
    if (part == Part::kName && !(flags_ & kName)) part = Part::kComment;
    if (part == Part::kComment && !(flags_ & kComment)) part = Part::kHeaderCrc;
    if (part == Part::kHeaderCrc && !(flags_ & kHeaderCrc)) part = Part::kDone;
    if (part == Part::kExtraLength) extra_ = 0;
    part_ = part;
  }

  Part part_ = Part::kFixed;
  unsigned char fixed_[10] = {};
  unsigned flags_ = 0;
  size_t have_ = 0;   // bytes of the current part read
  size_t extra_ = 0;  // bytes of the extra field, or of the header's CRC
};

// gzip through ISA-L's inflate, which decodes several times as fast as
// zlib's and streams, so that no member need be held whole.  The header is
// read here: ISA-L's own reading of it reads memory that it never wrote
// when the header comes in pieces.  ISA-L checks the trailer.
class GzipSource final : public PartsSource {
 public:
  explicit GzipSource(ByteSource& compressed)
      : PartsSource(compressed, "gzip"), state_(std::make_unique<inflate_state>()) {
    Reset();
  }

 private:
  void StartPart(CompressedInput& input) override {
    const unsigned char* next = input.next();
    if (next[0] != 0x1f || (input.available() > 1 && next[1] != 0x8b)) {
      throw Corrupt("gzip", "data after the last member");
    }
    Reset();
  }

  Step Decode(CompressedInput& input, bool, char* out, size_t size) override {
    if (!header_done_) {
      const unsigned char* p = input.next();
      header_done_ = header_.Read(p, p + input.available());
      input.Take(static_cast<size_t>(p - input.next()));
      return {};
    }
    state_->next_in = input.next();
    state_->avail_in = static_cast<uint32_t>(input.available());
    state_->next_out = reinterpret_cast<uint8_t*>(out);
    state_->avail_out = static_cast<uint32_t>(size);
    const int result = isal_inflate(state_.get());
    input.Take(input.available() - state_->avail_in);
    if (result != ISAL_DECOMP_OK) throw Corrupt("gzip", Detail(result));
    return {size - state_->avail_out, state_->block_state == ISAL_BLOCK_FINISH};
  }

  void Reset() {
    isal_inflate_init(state_.get());
    state_->crc_flag = ISAL_GZIP_NO_HDR_VER;  // the checksum and length after the data checked
    header_ = GzipHeader();
    header_done_ = false;
  }

  static std::string_view Detail(int result) {
    return result == ISAL_INCORRECT_CHECKSUM ? "checksum mismatch" : "invalid deflate data";
  }

  std::unique_ptr<inflate_state> state_;  // large: not on the stack
  GzipHeader header_;
  bool header_done_ = false;
};

class Bzip2Source final : public PartsSource {
 public:
  explicit Bzip2Source(ByteSource& compressed) : PartsSource(compressed, "bzip2") { Begin(); }
  ~Bzip2Source() override { BZ2_bzDecompressEnd(&stream_); }
  Bzip2Source(const Bzip2Source&) = delete;
  Bzip2Source& operator=(const Bzip2Source&) = delete;

 private:
  void StartPart(CompressedInput&) override {
    BZ2_bzDecompressEnd(&stream_);
    Begin();
  }

  Step Decode(CompressedInput& input, bool, char* out, size_t size) override {
    stream_.next_in = reinterpret_cast<char*>(input.next());
    stream_.avail_in = static_cast<unsigned>(input.available());
    stream_.next_out = out;
    stream_.avail_out = static_cast<unsigned>(size);
    const int result = BZ2_bzDecompress(&stream_);
    input.Take(input.available() - stream_.avail_in);
    if (result == BZ_MEM_ERROR) throw std::bad_alloc();
    if (result == BZ_DATA_ERROR_MAGIC) throw Corrupt("bzip2", "invalid stream header");
    if (result != BZ_OK && result != BZ_STREAM_END) {
      throw Corrupt("bzip2", "checksum mismatch or invalid data");
    }
    return {size - stream_.avail_out, result == BZ_STREAM_END};
  }

  void Begin() {
    stream_ = bz_stream{};
    if (BZ2_bzDecompressInit(&stream_, 0, 0) != BZ_OK) throw std::bad_alloc();
  }

  bz_stream stream_{};
};

// liblzma reads the streams one after another itself: its one part ends
// with the data.
class XzSource final : public PartsSource {
 public:
  XzSource(ByteSource& compressed, int threads) : PartsSource(compressed, "xz") {
    lzma_ret result;
    if (threads > 1) {
      lzma_mt options{};
      options.flags = LZMA_CONCATENATED;
      options.threads = static_cast<uint32_t>(threads);
      // The threads hold blocks whole, each about three times the size of
      // its dictionary: beyond this the decoder uses fewer threads, down to
      // one, rather than more memory (xz -6 -T0 on the bench's corpus:
      // 0.4 s and 217 MiB in all, against 0.29 s and 313 MiB with 256 MiB
      // here, 0.86 s and 90 MiB on one thread).
      options.memlimit_threading = kThreadsMemory;
      options.memlimit_stop = UINT64_MAX;
      result = lzma_stream_decoder_mt(&stream_, &options);
    } else {
      result = lzma_stream_decoder(&stream_, UINT64_MAX, LZMA_CONCATENATED);
    }
    if (result != LZMA_OK) throw std::bad_alloc();
  }
  ~XzSource() override { lzma_end(&stream_); }
  XzSource(const XzSource&) = delete;
  XzSource& operator=(const XzSource&) = delete;

 private:
  // Never called: the decoder ends only once the input has ended.
  void StartPart(CompressedInput&) override { throw Corrupt("xz", "invalid data"); }

  Step Decode(CompressedInput& input, bool more, char* out, size_t size) override {
    stream_.next_in = input.next();
    stream_.avail_in = input.available();
    stream_.next_out = reinterpret_cast<uint8_t*>(out);
    stream_.avail_out = size;
    // LZMA_FINISH once the input has ended: the decoder then knows that no
    // further stream follows.
    const lzma_ret result = lzma_code(&stream_, more ? LZMA_RUN : LZMA_FINISH);
    input.Take(input.available() - stream_.avail_in);
    switch (result) {
      case LZMA_OK:
      case LZMA_STREAM_END:
        return {size - stream_.avail_out, result == LZMA_STREAM_END};
      case LZMA_MEM_ERROR:
        throw std::bad_alloc();
      case LZMA_BUF_ERROR:
        throw Truncated("xz");
      case LZMA_OPTIONS_ERROR:
        throw Corrupt("xz", "unsupported options");
      case LZMA_FORMAT_ERROR:
        throw Corrupt("xz", "invalid stream header");
      default:
        throw Corrupt("xz", "invalid data");
    }
  }

  static constexpr uint64_t kThreadsMemory = uint64_t{128} << 20;
  lzma_stream stream_ = LZMA_STREAM_INIT;
};

// libzstd reads the frames one after another itself, skippable ones among
// them; a part ends with each frame.
class ZstdSource final : public PartsSource {
 public:
  explicit ZstdSource(ByteSource& compressed)
      : PartsSource(compressed, "zstd"), stream_(ZSTD_createDStream()) {
    if (stream_ == nullptr) throw std::bad_alloc();
  }
  ~ZstdSource() override { ZSTD_freeDStream(stream_); }
  ZstdSource(const ZstdSource&) = delete;
  ZstdSource& operator=(const ZstdSource&) = delete;

 private:
  void StartPart(CompressedInput&) override {}

  Step Decode(CompressedInput& input, bool, char* out, size_t size) override {
    ZSTD_inBuffer in{input.next(), input.available(), 0};
    ZSTD_outBuffer output{out, size, 0};
    const size_t result = ZSTD_decompressStream(stream_, &output, &in);
    input.Take(in.pos);
    if (ZSTD_isError(result)) Fail(ZSTD_getErrorCode(result));
    // 0: a frame decoded and all of its text given out.
    return {output.pos, result == 0};
  }

  [[noreturn]] static void Fail(ZSTD_ErrorCode code) {
    switch (code) {
      case ZSTD_error_memory_allocation:
        throw std::bad_alloc();
      case ZSTD_error_prefix_unknown:
        throw Corrupt("zstd", "invalid frame header");
      case ZSTD_error_checksum_wrong:
        throw Corrupt("zstd", "checksum mismatch");
      case ZSTD_error_frameParameter_windowTooLarge:
        // The decoder's default bound, as zstd's own: a larger window is
        // memory that any file could make a reader take.
        throw MessageError("zstd data with a window larger than 128 MiB");
      default:
        throw Corrupt("zstd", "invalid data");
    }
  }

  ZSTD_DStream* stream_;
};

}  // namespace

Compression CompressionOf(std::string_view head) {
  for (const Signature& signature : kSignatures) {
    if (head.starts_with(signature.bytes)) return signature.compression;
  }
  return Compression::kNone;
}

std::unique_ptr<ByteSource> Decompressing(Compression compression, ByteSource& compressed,
                                          int threads) {
  switch (compression) {
    case Compression::kGzip:
      return std::make_unique<GzipSource>(compressed);
    case Compression::kBzip2:
      return std::make_unique<Bzip2Source>(compressed);
    case Compression::kXz:
      return std::make_unique<XzSource>(compressed, threads);
    case Compression::kZstd:
      return std::make_unique<ZstdSource>(compressed);
    case Compression::kNone:
      break;
  }
  return nullptr;
}

}  // namespace qm::words
