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

// A decoder's output call by call: where it writes and how much is left.
// The libraries count in 32 bits, so no call is given more than 1 GiB.
size_t Room(size_t size, size_t made) {
  return std::min<size_t>(size - made, size_t{1} << 30);
}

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
class GzipSource final : public ByteSource {
 public:
  explicit GzipSource(ByteSource& compressed)
      : input_(compressed), state_(std::make_unique<inflate_state>()) {
    StartMember();
  }

  size_t Read(char* data, size_t size) override {
    size_t made = 0;
    while (made < size) {
      if (member_done_) {
        if (!input_.Fill()) break;  // the end, after a whole member
        if (!BeginsMember(input_.next(), input_.available())) {
          throw Corrupt("gzip", "data after the last member");
        }
        StartMember();
      }
      const bool more = input_.Fill();
      if (!header_done_) {
        if (!more) throw Truncated("gzip");
        const unsigned char* p = input_.next();
        header_done_ = header_.Read(p, p + input_.available());
        input_.Take(static_cast<size_t>(p - input_.next()));
        continue;
      }
      const size_t room = Room(size, made);
      state_->next_in = input_.next();
      state_->avail_in = static_cast<uint32_t>(input_.available());
      state_->next_out = reinterpret_cast<uint8_t*>(data + made);
      state_->avail_out = static_cast<uint32_t>(room);
      const int result = isal_inflate(state_.get());
      input_.Take(input_.available() - state_->avail_in);
      const size_t produced = room - state_->avail_out;
      made += produced;
      if (result != ISAL_DECOMP_OK) throw Corrupt("gzip", Detail(result));
      if (state_->block_state == ISAL_BLOCK_FINISH) {
        member_done_ = true;
      } else if (!more && produced == 0) {
        throw Truncated("gzip");
      }
    }
    return made;
  }

  unsigned long long file_bytes() const override { return input_.file_bytes(); }

 private:
  void StartMember() {
    isal_inflate_init(state_.get());
    state_->crc_flag = ISAL_GZIP_NO_HDR_VER;  // the checksum and length after the data checked
    header_ = GzipHeader();
    header_done_ = false;
    member_done_ = false;
  }

  // Whether the `size` bytes at `data` (at least 1) may begin a member.
  static bool BeginsMember(const unsigned char* data, size_t size) {
    return data[0] == 0x1f && (size < 2 || data[1] == 0x8b);
  }

  static std::string_view Detail(int result) {
    switch (result) {
      case ISAL_INCORRECT_CHECKSUM:
        return "checksum mismatch";
      default:
        return "invalid deflate data";
    }
  }

  CompressedInput input_;
  std::unique_ptr<inflate_state> state_;  // large: not on the stack
  GzipHeader header_;
  bool header_done_ = false;
  bool member_done_ = false;
};

class Bzip2Source final : public ByteSource {
 public:
  explicit Bzip2Source(ByteSource& compressed) : input_(compressed) { StartStream(); }
  ~Bzip2Source() override { BZ2_bzDecompressEnd(&stream_); }
  Bzip2Source(const Bzip2Source&) = delete;
  Bzip2Source& operator=(const Bzip2Source&) = delete;

  size_t Read(char* data, size_t size) override {
    size_t made = 0;
    while (made < size) {
      if (stream_done_) {
        if (!input_.Fill()) break;  // the end, after a whole stream
        BZ2_bzDecompressEnd(&stream_);
        StartStream();
      }
      const bool more = input_.Fill();
      const size_t room = Room(size, made);
      stream_.next_in = reinterpret_cast<char*>(input_.next());
      stream_.avail_in = static_cast<unsigned>(input_.available());
      stream_.next_out = data + made;
      stream_.avail_out = static_cast<unsigned>(room);
      const int result = BZ2_bzDecompress(&stream_);
      input_.Take(input_.available() - stream_.avail_in);
      const size_t produced = room - stream_.avail_out;
      made += produced;
      if (result == BZ_MEM_ERROR) throw std::bad_alloc();
      if (result == BZ_DATA_ERROR_MAGIC) throw Corrupt("bzip2", "invalid stream header");
      if (result == BZ_STREAM_END) {
        stream_done_ = true;
      } else if (result != BZ_OK) {
        throw Corrupt("bzip2", "checksum mismatch or invalid data");
      } else if (!more && produced == 0) {
        throw Truncated("bzip2");
      }
    }
    return made;
  }

  unsigned long long file_bytes() const override { return input_.file_bytes(); }

 private:
  void StartStream() {
    stream_ = bz_stream{};
    if (BZ2_bzDecompressInit(&stream_, 0, 0) != BZ_OK) throw std::bad_alloc();
    stream_done_ = false;
  }

  CompressedInput input_;
  bz_stream stream_{};
  bool stream_done_ = false;
};

class XzSource final : public ByteSource {
 public:
  XzSource(ByteSource& compressed, int threads) : input_(compressed) {
    lzma_ret result;
    if (threads > 1) {
      lzma_mt options{};
      options.flags = LZMA_CONCATENATED;
      options.threads = static_cast<uint32_t>(threads);
      // The threads hold blocks whole, each three times the size of its
      // dictionary: beyond this the decoder uses fewer threads, down to one,
      // rather than more memory.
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

  size_t Read(char* data, size_t size) override {
    size_t made = 0;
    while (made < size && !ended_) {
      // LZMA_FINISH once the input has ended: the decoder then knows that
      // no further stream follows.
      const bool more = input_.Fill();
      stream_.next_in = input_.next();
      stream_.avail_in = input_.available();
      stream_.next_out = reinterpret_cast<uint8_t*>(data + made);
      stream_.avail_out = size - made;
      const lzma_ret result = lzma_code(&stream_, more ? LZMA_RUN : LZMA_FINISH);
      input_.Take(input_.available() - stream_.avail_in);
      made = size - stream_.avail_out;
      switch (result) {
        case LZMA_OK:
          break;
        case LZMA_STREAM_END:
          ended_ = true;
          break;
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
    return made;
  }

  unsigned long long file_bytes() const override { return input_.file_bytes(); }

 private:
  static constexpr uint64_t kThreadsMemory = uint64_t{512} << 20;
  CompressedInput input_;
  lzma_stream stream_ = LZMA_STREAM_INIT;
  bool ended_ = false;
};

class ZstdSource final : public ByteSource {
 public:
  explicit ZstdSource(ByteSource& compressed) : input_(compressed), stream_(ZSTD_createDStream()) {
    if (stream_ == nullptr) throw std::bad_alloc();
  }
  ~ZstdSource() override { ZSTD_freeDStream(stream_); }
  ZstdSource(const ZstdSource&) = delete;
  ZstdSource& operator=(const ZstdSource&) = delete;

  size_t Read(char* data, size_t size) override {
    size_t made = 0;
    while (made < size) {
      const bool more = input_.Fill();
      if (!more && frame_done_) break;  // the end, after a whole frame
      ZSTD_inBuffer in{input_.next(), input_.available(), 0};
      ZSTD_outBuffer out{data + made, size - made, 0};
      const size_t result = ZSTD_decompressStream(stream_, &out, &in);
      input_.Take(in.pos);
      made += out.pos;
      if (ZSTD_isError(result)) Fail(ZSTD_getErrorCode(result));
      // 0: a frame decoded and all of its text given out.
      frame_done_ = result == 0;
      if (!more && out.pos == 0 && !frame_done_) throw Truncated("zstd");
    }
    return made;
  }

  unsigned long long file_bytes() const override { return input_.file_bytes(); }

 private:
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

  CompressedInput input_;
  ZSTD_DStream* stream_;
  bool frame_done_ = false;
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
