/*
 * Builds the text lines of a transcript and writes them to a stream or a descriptor. A CallLine
 * collects a call's arguments, then AddReturns(), then its results, giving a form such as Op(1,
 * "a") -> 2; str() yields the line for Transcript::Write. QuoteText and UnquoteText are inverses,
 * and the script parser uses the latter for its quoted arguments. Failures come back as false,
 * with the reason kept in failure_.
 */
#include "bridge/script/transcript.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qm {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether `line` is the line of a consumed step: "# N: STEP".
bool IsStepLine(std::string_view line) {
  if (!line.starts_with("# ")) return false;
  line.remove_prefix(2);
  const size_t digits = line.find_first_not_of("0123456789");
  // "# 12: close" passes. Zero digits means the number is missing, and npos means that nothing
  // follows it.
  return digits > 0 && digits != std::string_view::npos && line.substr(digits).starts_with(": ");
}

}  // namespace

bool BeginsAsTranscript(std::string_view start) {
  constexpr std::string_view kOpen = "BridgeOpen(";
  if (start.starts_with(kOpen)) return true;
  // The opening call may come second, after one step line. `start` must then reach past the first
  // LF and through "BridgeOpen(", or the answer is false.
  const size_t end = start.find('\n');
  return end != std::string_view::npos && IsStepLine(start.substr(0, end)) &&
         start.substr(end + 1).starts_with(kOpen);
}

std::string QuoteText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    // char may be signed; without the conversion a byte such as 0xE9 would be negative and index
    // outside kHexDigits. As unsigned it splits into 14 and 9 and is written \xE9.
    unsigned char u = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (u < 32 || u > 126) {
          out += "\\x";
          out += kHexDigits[u >> 4];
          out += kHexDigits[u & 15];
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

// `end` is set on success alone, while `text` may hold a partial result after a failure.
bool UnquoteText(std::string_view quoted, std::string& text, size_t& end, std::string& problem) {
  text.clear();
  if (quoted.empty() || quoted[0] != '"') {
    problem = "expected a quoted text";
    return false;
  }
  for (size_t i = 1; i < quoted.size(); ++i) {
    char c = quoted[i];
    if (c == '"') {
      end = i + 1;
      return true;
    }
    if (c != '\\') {
      text += c;
      continue;
    }
    // A backslash as the last character leaves the loop and is reported as a missing closing
    // quote.
    if (++i == quoted.size()) break;
    switch (quoted[i]) {
      case '\\':
        text += '\\';
        break;
      case '"':
        text += '"';
        break;
      case 'r':
        text += '\r';
        break;
      case 'n':
        text += '\n';
        break;
      case 't':
        text += '\t';
        break;
      case 'x': {
        // Exactly two digits are taken, so \x414 is "A" followed by "4". A digit beyond the end
        // counts as invalid.
        int high = i + 1 < quoted.size() ? HexValue(quoted[i + 1]) : -1;
        int low = i + 2 < quoted.size() ? HexValue(quoted[i + 2]) : -1;
        if (high < 0 || low < 0) {
          problem = "expected two hexadecimal digits after \\x";
          return false;
        }
        text += static_cast<char>(high * 16 + low);
        i += 2;
        break;
      }
      default:
        problem = std::string("unknown escape \\") + quoted[i];
        return false;
    }
  }
  problem = "expected '\"' to close the quoted text";
  return false;
}

std::string Unsigned16(int16_t value) {
  // Shows the unsigned value of the bits: -1 is written as 65535.
  return std::to_string(static_cast<uint16_t>(value));
}

CallLine::CallLine(std::string_view operation, bool recorded) : recorded_(recorded) {
  if (!recorded_) return;
  line_ = operation;
  line_ += '(';
}

void CallLine::Separate() {
  // AddReturns() sets first_ again, so the first result gets no comma either.
  if (!first_) line_ += ", ";
  first_ = false;
}

void CallLine::AddNumber(int16_t value) {
  Separate();
  line_ += Unsigned16(value);
}

void CallLine::AddText(std::string_view text) {
  Separate();
  line_ += QuoteText(text);
}

void CallLine::AddReturns() {
  line_ += ") -> ";
  returns_ = true;
  first_ = true;
}

std::string CallLine::str() const {
  if (!recorded_) return {};
  // Before AddReturns() the parenthesis is closed in a copy, so the call can still be extended
  // afterwards.
  return returns_ ? line_ : line_ + ")";
}

Transcript::~Transcript() {
  if (fd_ >= 0) ::close(fd_);
}

bool Transcript::Fail(int error) {
  failure_ = std::strerror(error);
  return false;
}

bool Transcript::Write(std::string_view line) {
  if (out_ != nullptr) {
    out_->write(line.data(), static_cast<std::streamsize>(line.size()));
    out_->put('\n');
    // Flushed per line, so a stream failure shows up at the line that caused it.
    out_->flush();
    if (!*out_) {
      failure_ = "the stream failed";
      return false;
    }
    return true;
  }
  // With no destination the line is dropped, and the result tells whether an earlier failure was
  // noted.
  if (fd_ < 0) return failure_.empty();
  std::string bytes;
  bytes.reserve(line.size() + 1);
  bytes.append(line).push_back('\n');
  std::string_view rest = bytes;
  // write() may accept part of the bytes, so the rest is sent again from where it stopped.
  while (!rest.empty()) {
    const ssize_t n = ::write(fd_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(errno);
    // A result of zero would otherwise repeat this loop forever.
    if (n == 0) return Fail(ENOSPC);
    rest.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool Transcript::Close() {
  if (fd_ < 0) return failure_.empty();
  const int fd = fd_;
  // Cleared before close(), so neither the destructor nor a second Close() closes the number
  // again, even if this close fails.
  fd_ = -1;
  if (::close(fd) != 0) return Fail(errno);
  return true;
}

}  // namespace qm
