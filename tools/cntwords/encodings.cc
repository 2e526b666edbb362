#include "tools/cntwords/encodings.h"

#include <iterator>
#include <new>

#include "tools/cntwords/messageerror.h"

namespace qm::words {

namespace {

// UTF-32LE's mark comes before UTF-16LE's, which begins it.
constexpr ByteOrderMark kMarks[] = {
    {"UTF-32LE", std::string_view("\xFF\xFE\x00\x00", 4)},
    {"UTF-32BE", std::string_view("\x00\x00\xFE\xFF", 4)},
    {"UTF-8", "\xEF\xBB\xBF"},
    {"UTF-16LE", "\xFF\xFE"},
    {"UTF-16BE", "\xFE\xFF"},
};

constexpr size_t kBlockSize = size_t{64} << 10;

// ICU's callback that makes a substitute of what is no text, counting its
// bytes on the way into `context` (an unsigned long long).
void CountAndSubstitute(const void* context, UConverterToUnicodeArgs* args, const char* units,
                        int32_t length, UConverterCallbackReason reason, UErrorCode* error) {
  if (reason == UCNV_UNASSIGNED || reason == UCNV_ILLEGAL || reason == UCNV_IRREGULAR) {
    *static_cast<unsigned long long*>(const_cast<void*>(context)) +=
        static_cast<unsigned long long>(length);
  }
  UCNV_TO_U_CALLBACK_SUBSTITUTE(nullptr, args, units, length, reason, error);
}

UConverter* OpenConverter(const char* name) {
  UErrorCode error = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name, &error);
  if (U_FAILURE(error)) return nullptr;
  return converter;
}

}  // namespace

std::optional<ByteOrderMark> ByteOrderMarkOf(std::string_view head) {
  for (const ByteOrderMark& mark : kMarks) {
    if (head.starts_with(mark.bytes)) return mark;
  }
  return std::nullopt;
}

bool IsKnownEncoding(const std::string& name) {
  // An empty name would open the system's default converter.
  if (name.empty()) return false;
  UConverter* converter = OpenConverter(name.c_str());
  ucnv_close(converter);
  return converter != nullptr;
}

bool IsUtf8Name(const std::string& name) {
  return ucnv_compareNames(name.c_str(), "UTF-8") == 0;
}

ConvertingSource::ConvertingSource(ByteSource& source, const std::string& name)
    : source_(source),
      from_(OpenConverter(name.c_str())),
      to_utf8_(OpenConverter("UTF-8")),
      block_(kBlockSize, '\0') {
  if (!from_ || !to_utf8_) throw std::bad_alloc();
  UErrorCode error = U_ZERO_ERROR;
  ucnv_setToUCallBack(from_.get(), CountAndSubstitute, &undecodable_, nullptr, nullptr, &error);
  if (U_FAILURE(error)) throw std::bad_alloc();
}

bool ConvertingSource::Fill() {
  if (at_ < end_) return true;
  if (source_ended_) return false;
  at_ = 0;
  end_ = source_.Read(block_.data(), block_.size());
  source_ended_ = end_ == 0;
  return !source_ended_;
}

size_t ConvertingSource::Read(char* data, size_t size) {
  char* target = data;
  while (target < data + size && !done_) {
    const bool more = Fill();
    const char* next = block_.data() + at_;
    UErrorCode error = U_ZERO_ERROR;
    // Flushed once the source has ended: a sequence that it cut short is
    // then no text.
    ucnv_convertEx(to_utf8_.get(), from_.get(), &target, data + size, &next, block_.data() + end_,
                   pivot_, &pivot_source_, &pivot_target_, pivot_ + std::size(pivot_), false, !more,
                   &error);
    at_ = static_cast<size_t>(next - block_.data());
    if (error == U_BUFFER_OVERFLOW_ERROR) break;  // the target is full
    if (U_FAILURE(error)) throw MessageError(u_errorName(error));
    done_ = !more;
  }
  return static_cast<size_t>(target - data);
}

}  // namespace qm::words
