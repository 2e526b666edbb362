// The transcript of the script counterpart: one line per bridge call, in
// call order, each flushed as soon as it is written, so that a run that ends
// abruptly still leaves every call before its end.
//
// A call is written as its name, its in-arguments in parentheses separated by
// ", ", and for a call that returns values " -> " and the results:
//     GetWindowText(7) -> "C.CNT", 5
// Integers are written in decimal, 16-bit values unsigned (61536, not -4000);
// texts in double quotes with \\, \", \r, \n, \t, and \xHH for any other
// byte below 32 or above 126.  The same escapes serve quoted texts in scripts.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace qm {

// `text` in double quotes with the escapes above.
std::string QuoteText(std::string_view text);

// Reads the quoted text that begins `quoted` (at its opening quote).  On
// success stores the text and the position just past the closing quote; on
// failure stores what is wrong in `problem` and returns false.
bool UnquoteText(std::string_view quoted, std::string& text, size_t& end, std::string& problem);

// Whether `start`, the first bytes of a file, begins as a transcript does:
// with the line of BridgeOpen, or, where the script's first step refused
// the connection, with that step's line ("# 1: refuse") and then the line of
// BridgeOpen.  A file that does is an earlier transcript, which a new one
// may replace.
bool BeginsAsTranscript(std::string_view start);

// A 16-bit value as the transcript writes it: unsigned decimal.
std::string Unsigned16(int16_t value);

// Builds one call line: arguments first, then, after Returns(), results.
// A line that is not `recorded` is built as nothing, at no cost.
class CallLine {
 public:
  explicit CallLine(std::string_view operation, bool recorded = true);
  CallLine& Number(int16_t value) {
    if (recorded_) AddNumber(value);
    return *this;
  }
  CallLine& Text(std::string_view text) {
    if (recorded_) AddText(text);
    return *this;
  }
  CallLine& Returns() {
    if (recorded_) AddReturns();
    return *this;
  }
  bool recorded() const { return recorded_; }
  // The line; empty when not recorded.
  std::string str() const;

 private:
  void AddNumber(int16_t value);
  void AddText(std::string_view text);
  void AddReturns();
  void Separate();
  std::string line_;
  bool recorded_ = true;
  bool returns_ = false;
  bool first_ = true;
};

class Transcript {
 public:
  // Writes nothing.
  Transcript() = default;
  // Writes to `out`, which must outlive the transcript.
  explicit Transcript(std::ostream* out) : out_(out) {}
  // Writes to the open descriptor `fd` of the file `name`, and closes it at
  // the end.
  Transcript(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~Transcript();
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  // Writes `line` and a line end, and flushes; false when the line could not
  // be written whole (see failure()).
  bool Write(std::string_view line);
  // Whether Write writes nothing and succeeds, whatever the line: a
  // transcript that was never asked for, or one closed without a failure.
  bool discards() const { return out_ == nullptr && fd_ < 0 && failure_.empty(); }
  // Closes the file; false when that fails (see failure()).  Later lines are
  // not written.
  bool Close();
  // What went wrong, for the user.
  const std::string& failure() const { return failure_; }
  const std::string& name() const { return name_; }

 private:
  bool Fail(int error);

  int fd_ = -1;
  std::string name_;
  std::ostream* out_ = nullptr;
  std::string failure_;
};

}  // namespace qm
