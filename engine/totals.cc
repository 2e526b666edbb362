// The totals of a count file: the sum of its counts (the total number of
// words) and its number of entries (the number of different words).

#include "engine/totals.h"

#include <cstdint>
#include <string_view>

#include "core/errors.h"
#include "core/strings.h"
#include "engine/countfile.h"
#include "engine/requests.h"
#include "files/linefiles.h"
#include "run/checkline.h"

namespace qm {

void CountFileTotals(std::string_view command_text, EngineHost& host) {
  const FileAndOption split = SplitFileAndOption(command_text);
  if (split.file.empty()) EndWithCheckLine("No FileName Present on Command Line.");
  host.InstallErrorHandler();

  OpenFile(1, split.file, FileMode::Reading);
  // Only the two figures leave this procedure, so the entries are counted,
  // not kept; the bound of the word table still limits them.
  int entries = 0;
  int16_t total = 0;
  ForEachCountEntry(
      LineReader(1), [] {},
      [&](std::string_view, int16_t count, size_t) {
        if (entries > WordTableBound) RaiseError(kSubscriptOutOfRange);
        const int sum = total + count;
        if (sum < INT16_MIN || sum > INT16_MAX) RaiseError(kOverflow);
        total = static_cast<int16_t>(sum);
        ++entries;
      });
  CloseFile(1);

  const auto different = static_cast<int16_t>(entries);
  PrintText(Console, "Total number of words= ");
  PrintNumber(Console, total);
  EndPrintLine(Console);
  PrintText(Console, "Number of different words= ");
  PrintNumber(Console, different);
  EndPrintLine(Console);

  if (ProcedureDisplay* display = host.variant().display) {
    ShowWordCountBox(*display, total, different);
  }
}

}  // namespace qm
