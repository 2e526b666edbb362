// Sorting a count file alphabetically or by frequency.  A copy of the file
// is kept under the base name + ".BNT" before it is read; the sorted entries
// go to the base name + ".CNT", which for a ".CNT" file is the file itself.
//
// Both programs run the same steps; the host puts their handler in force.

#include "engine/sort.h"

#include <string>

#include "engine/countfile.h"
#include "engine/requests.h"
#include "text/errors.h"
#include "text/keyedsort.h"
#include "text/linefiles.h"
#include "text/strings.h"

namespace qm {

namespace {

// Keeps a copy of `file` under `backup`.  Nothing is reported: a missing
// input is noticed when it is opened.  A backup name that reaches the input
// itself (WORDS.BNT, or words.bnt for the name WORDS.BNT) leaves it alone.
void MakeBackup(std::string_view file, std::string_view backup) {
  try {
    if (!SameFile(file, backup)) CopyFile(file, backup);
  } catch (const NumberedError&) {
  }
}

}  // namespace

int16_t SortCountFile(std::string_view request, EngineHost& host) {
  CountTable table(WordTableBound);
  const FileAndOption split = SplitFileAndOption(request);
  if (split.file.empty()) EndWithCheckLine("No FileName Present on Command Line.");

  const std::string_view base = BaseName(split.file);
  MakeBackup(split.file, Concat(base, ".BNT"));
  host.InstallErrorHandler();

  OpenFile(1, split.file, FileMode::Reading);
  ReadCountEntries(1, table);
  CloseFile(1);
  const int n = table.size();
  if (n < 2) EndWithCheckLine("File has less than two lines.");

  const std::string& option = split.option;
  if (option == "/A" || option == "/a") {
    SortWithTags(table.words, 0, n, &table.counts, SortOrder::Ascending, UpperCaseCollation());
  } else if (option.empty() || option == "/F" || option == "/f") {
    SortWithTags(table.counts, 0, n, &table.words, SortOrder::Descending);
  } else {
    EndWithCheckLine("Input Command is Unclear not /A or /F");
  }

  OpenFile(1, Concat(base, ".CNT"), FileMode::Writing);
  for (int i = 0; i < n; ++i) {
    const auto at = static_cast<size_t>(i);
    WriteCountEntry(1, table.words[at], table.counts[at], CountLayout::PrintedNumber);
  }
  CloseFile(1);
  return static_cast<int16_t>(n);
}

}  // namespace qm
