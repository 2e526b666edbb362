// What every program of the suite does first: it readies itself for the
// failures it must survive whole.
//
// A signal that ends the program removes the temporaries first (see
// filesystem.h), and SIGXFSZ is ignored.  A reserve of memory is kept for
// the moment memory runs out: the first failed allocation gives the reserve
// back and raises std::bad_alloc, so the exception itself and the report of
// error 7 have the memory they need, even when the C++ run-time could not
// set up its own emergency store.
#pragma once

namespace qm {

// Prepares signals and the memory reserve.  False when not even the reserve
// could be had: the program must then end with ReportNoMemoryAtStart().
bool PrepareProcess();

// The report of error 7 with no handler in force, made without allocating;
// returns kStatusError.
int ReportNoMemoryAtStart();

}  // namespace qm
