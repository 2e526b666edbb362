// The catalogue of error numbers, the failure that carries one, and the end
// of a program.
//
// A run-time failure is a NumberedError carrying the error number the users
// know (53 for a missing file, 9 for a full table, ...).  It abandons the
// current step and reaches the error handler in force (run/errorhandler.h),
// which main() asks to report it.  Ending the program (after a check line
// such as "No Input Files Found.", or after a handler's report) is a
// ProgramEnd carrying the exit status; library code never calls exit(), so
// every procedure can be run and tested in-process.
#pragma once

#include <exception>
#include <string>

namespace qm {

// The error numbers, as the users know them from the messages that carry
// them.  Every place that raises, reports or tests one names it here.
inline constexpr int kBadArgument = 5;          // an argument outside what the operation takes
inline constexpr int kOverflow = 6;             // a number outside the range of its type
inline constexpr int kOutOfMemory = 7;          // the program ran out of memory
inline constexpr int kSubscriptOutOfRange = 9;  // a table entry beyond the table's bound
inline constexpr int kTextTooLong = 15;         // a text or line longer than TextLimit
inline constexpr int kBadFileNumber = 52;       // a file number that is not open, or out of range
inline constexpr int kFileNotFound = 53;        // the file to read does not exist
inline constexpr int kBadFileMode = 54;         // an operation that does not fit the file's mode
inline constexpr int kFileAlreadyOpen = 55;     // the file number is open already
inline constexpr int kDeviceIOError = 57;       // the device reported an input/output failure
inline constexpr int kDiskFull = 61;            // fewer bytes were written than asked
inline constexpr int kInputPastEnd = 62;        // a line read with no data left
inline constexpr int kBadFileName = 64;         // an empty name, a wildcard in it, or too long
inline constexpr int kTooManyFiles = 67;        // too many files are open
inline constexpr int kDeviceUnavailable = 68;   // the drive or device does not exist
inline constexpr int kWriteProtected = 70;      // a write-protected medium, or a locked file
inline constexpr int kDriveNotReady = 71;       // the drive is not ready
inline constexpr int kMediumUnreadable = 72;    // the medium cannot be read
inline constexpr int kAccessDenied = 75;        // access denied, and every failure without a number
inline constexpr int kPathNotFound = 76;        // a directory of the name does not exist

class NumberedError : public std::exception {
 public:
  // `cause`: the errno value of the system call whose failure this is, 0
  // when it is none's.  The number is what the users know; the cause lets
  // a program that reports in the system's words say which failure it was
  // (a folder named as a file, a read-only file system).
  explicit NumberedError(int number, int cause = 0);
  int number() const { return number_; }
  int cause() const { return cause_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  int number_;
  int cause_;
  std::string what_;
};

// Raises error `number`, of the system call failure `cause` if any.
[[noreturn]] void RaiseError(int number, int cause = 0);

// Not a failure, so not a std::exception: a handler of failures never
// catches it by mistake, whatever the order of the catch clauses.
class ProgramEnd {
 public:
  explicit ProgramEnd(int status) : status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// Exit statuses of every program of the suite.  cntwords, which reports in
// words and goes on with the next file, ends with kStatusError when any
// file or the run failed.
inline constexpr int kStatusSuccess = 0;
inline constexpr int kStatusCheckLine = 1;     // a check line ended the run
inline constexpr int kStatusUsageError = 1;    // cntwords: a command line it cannot follow
inline constexpr int kStatusError = 2;         // a numbered error ended the run
inline constexpr int kStatusNoConnection = 3;  // quillmere: the bridge refused
inline constexpr int kStatusScriptError = 4;   // quillmere: a bad script step

// Ends the program with `status`.
[[noreturn]] void EndProgram(int status);

}  // namespace qm
