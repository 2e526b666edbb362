// The cases that every counterpart of the bridge must answer alike: the
// handles, the status of each operation, the texts and selections of edit
// controls, the items and nine ListBoxInfo values of list boxes, directory
// listings and missing resource templates.  Each counterpart's tests run the
// whole table against a fresh counterpart per case, in a fresh current
// directory, and compare what it logs (and writes to its error stream) with
// the case's expectation.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "shell/bridge.h"

namespace qm::testing {

struct CounterpartCase {
  const char* name;
  // Makes the calls on a counterpart set up by StartCounterpartCase and
  // returns what they gave, one "call -> result" or "status" entry a line.
  std::string (*run)(Bridge& bridge);
  const char* log;     // what `run` returns
  const char* errors;  // what the counterpart writes to its error stream
};

const std::vector<CounterpartCase>& CounterpartCases();

inline void PrintTo(const CounterpartCase& c, std::ostream* os) {
  *os << c.name;
}

// Writes the resource script the cases use ("cases.rc") to the current
// directory.
void WriteCaseResources();

}  // namespace qm::testing
