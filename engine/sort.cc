// Sorting a count file alphabetically or by frequency.  The file's data are
// kept under the base name + ".BNT" before it is read; the sorted entries
// go to the base name + ".CNT", which for a ".CNT" file is the file itself.
//
// Both programs run the same steps; the host puts their handler in force.

#include "engine/sort.h"

#include <string>

#include "core/errors.h"
#include "core/strings.h"
#include "engine/countfile.h"
#include "engine/requests.h"
#include "files/filecopy.h"
#include "files/linefiles.h"
#include "files/names.h"
#include "keyedsort/keyedsort.h"
#include "run/checkline.h"

namespace qm {

namespace {

// How the backup was kept.
struct Backup {
  bool shared = false;  // a hard link to the input
  int error = 0;        // the number of the failure that left no backup
};

// Keeps the data of `file` under `backup` before `output` is written.  When
// the output replaces the file itself, the backup is a hard link to the
// file: the replacement leaves the old data to the backup alone, so nothing
// needs copying.  Otherwise it is a copy.  A missing input is no failure
// here: it is reported when it is opened.  A backup name that reaches the
// input itself (WORDS.BNT, or words.bnt for the name WORDS.BNT) leaves it
// alone.
Backup MakeBackup(const ResolvedName& file, const ResolvedName& backup, std::string_view output) {
  try {
    if (SameFile(file, backup)) return {};
    if (SameFile(file, ResolveName(output)) && LinkFile(file, backup)) return {.shared = true};
    CopyFile(file, backup);
  } catch (const NumberedError& error) {
    if (error.number() != kFileNotFound) return {.error = error.number()};
  }
  return {};
}

// Reads `input`, sorts and writes; see SortCountFile.  The output's name is
// looked up when it is opened: the backup may have been written through a
// link that reaches it.
int16_t SortEntries(const ResolvedName& input, const FileAndOption& split, std::string_view output,
                    CountTable& table) {
  OpenFile(1, input, FileMode::Reading);
  ReadCountEntries(1, table);
  CloseFile(1);
  const int n = table.size();
  if (n < 2) EndWithCheckLine("File has less than two lines.");

  const std::string& option = split.option;
  if (option == "/A" || option == "/a") {
    SortWithTags(table.words, 0, n, &table.counts, SortOrder::Ascending, AsciiUpperCollation());
  } else if (option.empty() || option == "/F" || option == "/f") {
    SortWithTags(table.counts, 0, n, &table.words, SortOrder::Descending);
  } else {
    EndWithCheckLine("Input Command is Unclear not /A or /F");
  }

  OpenFile(1, output, FileMode::Writing);
  WriteCountEntries(1, table.words, table.counts, static_cast<size_t>(n),
                    CountLayout::PrintedNumber);
  CloseFile(1);
  return static_cast<int16_t>(n);
}

}  // namespace

int16_t SortCountFile(std::string_view request, EngineHost& host) {
  CountTable table(WordTableBound);
  const FileAndOption split = SplitFileAndOption(request);
  if (split.file.empty()) EndWithCheckLine("No FileName Present on Command Line.");

  const std::string_view base = BaseName(split.file);
  const std::string backup = Concat(base, ".BNT");
  const std::string output = Concat(base, ".CNT");
  // The input and its backup are looked up once, for every step that uses
  // them; a name that cannot be looked up fails the first step that needs it.
  const ResolvedName input = ResolveName(split.file);
  const Backup kept = MakeBackup(input, ResolveName(backup), output);
  host.InstallErrorHandler();
  // The input is never replaced without its backup.
  if (kept.error != 0) RaiseError(kept.error);
  if (!kept.shared) return SortEntries(input, split, output, table);
  try {
    return SortEntries(input, split, output, table);
  } catch (...) {
    // The input was left as it was: the backup gets data of its own, so
    // that a later change of the input in place cannot reach it.  Both names
    // are looked up again, since the backup's now exists.
    try {
      if (SameFile(split.file, backup)) UnshareFile(backup);
    } catch (const NumberedError&) {
    }
    throw;
  }
}

}  // namespace qm
