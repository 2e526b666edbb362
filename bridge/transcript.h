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
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace qm {

// `text` in double quotes with the escapes above.
std::string QuoteText(std::string_view text);

// Reads the quoted text that begins `quoted` (at its opening quote).  On
// success stores the text and the position just past the closing quote; on
// failure stores what is wrong in `problem` and returns false.
bool UnquoteText(std::string_view quoted, std::string& text, size_t& end, std::string& problem);

// A 16-bit value as the transcript writes it: unsigned decimal.
std::string Unsigned16(int16_t value);

// Builds one call line: arguments first, then, after Returns(), results.
class CallLine {
 public:
  explicit CallLine(std::string_view operation);
  CallLine& Number(int16_t value);
  CallLine& Text(std::string_view text);
  CallLine& Returns();
  std::string str() const;

 private:
  void Separate();
  std::string line_;
  bool returns_ = false;
  bool first_ = true;
};

class Transcript {
 public:
  // Writes nothing.
  Transcript() = default;
  // Writes to `out`, which must outlive the transcript.
  explicit Transcript(std::ostream* out) : out_(out) {}
  // Creates or empties the file at `path`; null when it cannot be written.
  static std::unique_ptr<Transcript> CreateFile(const std::string& path);

  // Writes `line` and a line end, and flushes.
  void Write(std::string_view line);

 private:
  std::unique_ptr<std::ofstream> file_;
  std::ostream* out_ = nullptr;
};

}  // namespace qm
