// What every program of the suite does first: it readies itself for the
// failures it must survive whole.
//
// Descriptors 0, 1 and 2 are made sure to be open, so that no file the
// program opens takes the number of a standard stream and receives what was
// meant for it.  A signal that ends the program removes the temporaries
// first (see filesystem.h), and SIGXFSZ is ignored.  A reserve of memory is
// kept for the moment memory runs out: the first failed allocation gives the
// reserve back and raises std::bad_alloc, so the exception itself and the
// report of error 7 have the memory they need, even when the C++ run-time
// could not set up its own emergency store.
#pragma once

namespace qm {

// The standard descriptors that were closed when the program started.
struct ClosedStandardDescriptors {
  bool input = false;
  bool output = false;
  bool error = false;
};

// Opens the null device in the place of each of the descriptors 0, 1 and 2
// that is closed (for reading in place of 0, for writing in place of 1 and
// 2) and returns which were closed.  Reading a closed standard input or
// writing a closed standard output is then the program's error; what goes
// to a closed standard error is lost, as there is nowhere to report it.
// When the null device cannot be opened the program ends at once with
// status kStatusError and no word: any file it opened could take the
// closed descriptor's place.  Async-signal-safe and allocation-free, for it
// runs before anything else.
ClosedStandardDescriptors EnsureStandardDescriptors();

// Ensures the standard descriptors (a closed standard output makes the
// console's first write fail with EBADF), then prepares signals and the
// memory reserve.  False when not even the reserve could be had: the program
// must then end with ReportNoMemoryAtStart().
bool PrepareProcess();

// The report of error 7 with no handler in force, made without allocating;
// returns kStatusError.
int ReportNoMemoryAtStart();

}  // namespace qm
