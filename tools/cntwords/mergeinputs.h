// --merge: the partial counts of the inputs added up.  A regular file named
// on the command line is merged as it is read, in step with the others,
// while its words come in cntwords' own order (sorted by their bytes, as
// --format=tsv writes them): in constant memory, whatever their size.  Any
// other input (standard input, a pipe), and a file found out of order, is
// added up in a table within the memory budget (shardedcounts.h), which
// joins the merge.
#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/cntwords/entrysource.h"
#include "tools/cntwords/messageerror.h"
#include "tools/cntwords/runs.h"
#include "tools/cntwords/shardedcounts.h"

namespace qm::words {

// Raised by the merged entries when a file turns out to be out of order:
// what was taken of them is void, and Entries gives them again, that file
// then added up in the table.
class MergeRestart : public std::exception {
 public:
  const char* what() const noexcept override { return "partial counts out of order"; }
};

class PartialsMerge {
 public:
  // The inputs `names` ("-" for standard input, not read when
  // `input_closed`); the table takes `memory` bytes at most.
  PartialsMerge(std::vector<std::string> names, bool input_closed, uint64_t memory,
                TemporaryFolder& folder);
  ~PartialsMerge();
  PartialsMerge(const PartialsMerge&) = delete;
  PartialsMerge& operator=(const PartialsMerge&) = delete;

  // The merged entries in kAlpha order.  An input that fails (it cannot be
  // opened or read, a line is no partial count, a sum goes beyond 64 bits)
  // is noted and left out, and the others merge on, so that each failure is
  // found; their Next raises MergeRestart (see above).  Raises MessageError
  // for the table's runs, and std::bad_alloc.
  std::unique_ptr<EntrySource> Entries();

  // After the entries were read to their end: the failures, by input.
  struct Failure {
    std::string name;
    MessageError error;
  };
  std::vector<Failure> failures() const;

 private:
  struct Input;
  class InputSource;
  class RangeSource;
  class Merge;

  // Which inputs are merged as they are read: regular files, as many as
  // descriptors allow.
  void Classify();
  // Opens `input`, or takes it from its start again; false after noting
  // its failure.
  bool OpenFromStart(Input& input);
  void AddToTable(Input& input);
  bool HasFailures() const;
  void NoteFailure(Input& input, const MessageError& error);
  // Makes `input`, found out of order, go to the table.
  void Demote(Input& input);
  // Ends a merge split into ranges, to be done again on one thread: raises
  // MergeRestart.  Called on the ranges' threads.
  [[noreturn]] void GiveUpSplitting();

  bool input_closed_;
  ShardedCounts table_;
  std::vector<std::unique_ptr<Input>> inputs_;
  bool classified_ = false;
  int restarts_ = 0;
  std::atomic<bool> splitting_failed_ = false;
};

}  // namespace qm::words
