#include "tools/cntwords/messageerror.h"

#include <cstring>
#include <utility>

#include "core/errors.h"

namespace qm::words {

namespace {

// The writer's error numbers and cntwords' words for them.
struct WriterReason {
  int number;
  const char* text;
};

constexpr WriterReason kWriterReasons[] = {
    {kDeviceIOError, "Input/output error"},
    {kDiskFull, "No space left on device, or the file is too large"},
    {kBadFileName, "Invalid file name"},
    {kTooManyFiles, "Too many open files"},
    {kDeviceUnavailable, "No such device"},
    {kWriteProtected, "Read-only file system, or the file is busy"},
    {kPathNotFound, "No such directory"},
};

// kAccessDenied, which the file layer gives every failure without a number
// of its own, and any number not above.
constexpr const char* kAnyOtherWriterReason =
    "Permission denied, or not a file that can be replaced";

}  // namespace

MessageError::MessageError(std::string reason, unsigned long long line)
    : reason_(std::move(reason)), line_(line) {}

MessageError SystemCallError(int error) {
  return MessageError(std::strerror(error));
}

MessageError WriterError(int number, int cause) {
  if (cause != 0) return SystemCallError(cause);
  for (const WriterReason& reason : kWriterReasons) {
    if (reason.number == number) return MessageError(reason.text);
  }
  return MessageError(kAnyOtherWriterReason);
}

std::string AboutFile(std::string_view name, const MessageError& error) {
  std::string about(name);
  if (error.line() != 0) about.append(":").append(std::to_string(error.line()));
  about.append(": ").append(error.reason());
  return about;
}

}  // namespace qm::words
