// Sorting a count file alphabetically or by frequency.  The file's data are
// kept under the base name + ".BNT"; the sorted entries go to the base name
// + ".CNT", which for a ".CNT" file is the file itself.
//
// Both programs run the same steps; the host puts their handler in force.

#include "engine/sort.h"

#include <functional>
#include <string>

#include "core/errors.h"
#include "core/strings.h"
#include "engine/countfile.h"
#include "engine/requests.h"
#include "files/filecopy.h"
#include "files/folder.h"
#include "files/linefiles.h"
#include "files/names.h"
#include "files/replacingwriter.h"
#include "keyedsort/keyedsort.h"
#include "run/checkline.h"

namespace qm {

namespace {

// How the backup is kept.
enum class BackupWay {
  kNone,    // the file is its own backup (WORDS.BNT), or is missing
  kCopied,  // a copy, made before the file is read
  // A hard link to the file, made at the end, just before the sorted file
  // replaces it: the old data then have the backup's name alone.  On every
  // way that stops earlier a copy is made instead.
  kLinkedAtEnd,
};

// The names a sort works with, each looked up once.
struct SortNames {
  ResolvedName input;
  ResolvedName backup;
  ResolvedName output;
};

// Decides how the backup is kept and makes a copy where that is the way.
// When the output replaces the file itself and the file may be hard-linked,
// the backup waits for the end; what could keep it from being made there,
// or keep the output from being written, is checked now, so that the sort
// stops before anything is written.  A missing input is
// no failure here: it is reported when it is opened.  A backup name that
// reaches the input itself (WORDS.BNT, or words.bnt for the name WORDS.BNT)
// leaves it alone.  Raises the failure that leaves no backup.
BackupWay KeepBackup(const SortNames& names) {
  try {
    if (SameFile(names.input, names.backup)) return BackupWay::kNone;
    if (names.input.exists) CheckWriteTarget(names.output, Targets::kAny);
    if (SameFile(names.input, names.output) && Linkable(names.input, names.backup)) {
      CheckWriteTarget(names.backup, Targets::kRegularOnly);
      return BackupWay::kLinkedAtEnd;
    }
    CopyFile(names.input, names.backup);
    return BackupWay::kCopied;
  } catch (const NumberedError& error) {
    if (error.number() != kFileNotFound) throw;
  }
  return BackupWay::kNone;
}

bool IsAlphabetic(const std::string& option) {
  return option == "/A" || option == "/a";
}

bool IsByFrequency(const std::string& option) {
  return option.empty() || option == "/F" || option == "/f";
}

// Sorts `table` as `option` (one of the known ones) asks.
void SortTable(CountTable& table, const std::string& option) {
  const int n = table.size();
  if (IsAlphabetic(option)) {
    SortWithTags(table.words, 0, n, &table.counts, SortOrder::Ascending, AsciiUpperCollation());
  } else {
    SortWithTags(table.counts, 0, n, &table.words, SortOrder::Descending);
  }
}

// Reads the input, sorts and writes the output.  `before_stopping` runs
// before any way out that leaves the input as it was (a check line or a
// failure), `just_before` once the output is whole on the disk, just before
// it replaces its target.
int16_t SortEntries(const SortNames& names, const std::string& option, CountTable& table,
                    const std::function<void()>& before_stopping,
                    const std::function<void()>& just_before) {
  try {
    OpenFile(1, names.input, FileMode::Reading);
    ReadCountEntries(1, table);
    CloseFile(1);
    const int n = table.size();
    const char* check_line = nullptr;
    if (n < 2) {
      check_line = "File has less than two lines.";
    } else if (!IsAlphabetic(option) && !IsByFrequency(option)) {
      check_line = "Input Command is Unclear not /A or /F";
    }
    if (check_line != nullptr) {
      if (before_stopping) before_stopping();
      EndWithCheckLine(check_line);
    }
    SortTable(table, option);
    OpenFile(1, names.output, FileMode::Writing);
    WriteCountEntries(1, table.words, table.counts, static_cast<size_t>(n),
                      CountLayout::PrintedNumber);
    CloseFile(1, just_before);
    return static_cast<int16_t>(n);
  } catch (const NumberedError&) {
    if (before_stopping) before_stopping();
    throw;
  }
}

}  // namespace

int16_t SortCountFile(std::string_view request, EngineHost& host) {
  CountTable table(WordTableBound);
  const FileAndOption split = SplitFileAndOption(request);
  if (split.file.empty()) EndWithCheckLine("No FileName Present on Command Line.");

  const std::string_view base = BaseName(split.file);
  const std::string backup_name = Concat(base, ".BNT");
  const std::string output_name = Concat(base, ".CNT");
  // Each name is looked up once, for every step that uses it; a name that
  // cannot be looked up fails the first step that needs it.
  const SortNames names{ResolveName(split.file), ResolveName(backup_name),
                        ResolveName(output_name)};
  BackupWay way = BackupWay::kNone;
  int backup_error = 0;
  try {
    way = KeepBackup(names);
  } catch (const NumberedError& error) {
    backup_error = error.number();
  }
  host.InstallErrorHandler();
  // The input is never replaced without its backup.
  if (backup_error != 0) RaiseError(backup_error);
  if (way != BackupWay::kLinkedAtEnd) return SortEntries(names, split.option, table, {}, {});

  // The input is held open and synchronised now, so that little is left
  // for the end.
  BackupLink link;
  const bool linkable = link.Prepare(names.input, names.backup);
  bool linked = false;
  const auto copy_instead = [&] {
    if (!linked) CopyFile(names.input, names.backup);
  };
  const auto link_backup = [&] {
    linked = linkable && link.Make();
    if (!linked) CopyFile(names.input, names.backup);
  };
  // The output's folder is synchronised once it is in place; the backup's
  // too, where it is another.
  const bool backup_elsewhere = !SameFolder(*names.backup.write.folder, *names.output.write.folder);
  try {
    const int16_t n = SortEntries(names, split.option, table, copy_instead, link_backup);
    if (backup_elsewhere) SyncFolder(*names.backup.write.folder);
    return n;
  } catch (const NumberedError&) {
    // The output failed after the backup was linked: the input was left as
    // it was, so the backup gets data of its own.
    if (linked) UnshareFile(backup_name);
    throw;
  }
}

}  // namespace qm
