// Merging count files: read every input into one table, sort it
// alphabetically, add up the counts of identical words, write the result.
//
// The tool and the interactive program run the same steps; what differs
// between them is their host's description (ProcedureVariant), what the
// interactive program shows on its display (line marks, message boxes) and
// the handler the host puts in force.

#include "engine/merge.h"

#include <cstdint>
#include <utility>

#include "core/errors.h"
#include "core/strings.h"
#include "engine/countfile.h"
#include "files/linefiles.h"
#include "keyedsort/keyedsort.h"
#include "run/checkline.h"

namespace qm {

namespace {

// The line marks of the merge, each set as the merge reaches its step; the
// interactive error box reports the last one set.
constexpr int16_t kMarkRequestSplit = 100;   // the request split into names
constexpr int16_t kMarkOpeningInput = 101;   // an input about to be opened
constexpr int16_t kMarkInputOpen = 102;      // that input opened
constexpr int16_t kMarkReadingLine = 200;    // a line of it about to be read
constexpr int16_t kMarkInputsRead = 300;     // every input read and closed
constexpr int16_t kMarkWritingOutput = 500;  // the entries summed, the output next
constexpr int16_t kMarkOutputWritten = 600;  // the output written and closed

void Mark(ProcedureDisplay* display, int16_t mark) {
  if (display != nullptr) display->SetLineMark(mark);
}

void ShowInterestingName(ProcedureDisplay& display, std::string_view text,
                         std::string_view caption) {
  // The button pressed makes no difference to the merge.
  display.ShowMessageBox(Concat("Interesting FileName=", text), caption, kBoxYesNoTaskModal);
}

MergeRequest Split(std::string_view request, const ProcedureVariant& variant) {
  // The work dialog puts a blank before every input name, and the output
  // name may carry trailing blanks.
  const bool from_dialog = variant.names == NameSource::WorkDialog;
  std::string_view inputs = TextBefore(request, "/");
  if (inputs.empty()) EndWithCheckLine("No Input Files Found.");

  std::string_view output = StripLeadingRepeats(request, inputs);
  output = StripLeadingBlanks(StripLeadingRepeats(output, "/"));
  if (from_dialog) output = StripTrailingBlanks(output);
  // The empty test above was made on the input part as it stood.
  if (from_dialog) inputs = StripLeadingBlanks(inputs);

  MergeRequest split;
  split.output = std::string(output);
  while (!inputs.empty()) {
    std::string_view name = TextBefore(inputs, " ");
    split.inputs.emplace_back(name);
    inputs = StripLeadingBlanks(inputs.substr(name.size()));
  }
  Mark(variant.display, kMarkRequestSplit);

  if (split.inputs.size() > MergeFileLimit) {
    PrintText(Console, "Too Many Input Files:");
    const size_t names = split.inputs.size();
    if (names <= INT16_MAX) {
      PrintNumber(Console, static_cast<int16_t>(names));
    } else {
      PrintNumber(Console, static_cast<float>(names));  // the same digits
    }
    EndPrintLine(Console);
    EndProgram(kStatusCheckLine);
  }
  return split;
}

// Adds the counts of neighbouring identical words; returns the number of
// entries of the result, which stand at the front of the table.
int Collapse(CountTable& table) {
  TextTable& words = table.words;
  std::vector<int16_t>& counts = table.counts;
  const int n = table.size();
  int j = 0;
  for (int k = 1; k < n; ++k) {
    const auto at_j = static_cast<size_t>(j);
    const auto at_k = static_cast<size_t>(k);
    if (CompareText(words[at_k], words[at_j]) == 0) {
      const int sum = counts[at_j] + counts[at_k];
      if (sum < INT16_MIN || sum > INT16_MAX) RaiseError(kOverflow);
      counts[at_j] = static_cast<int16_t>(sum);
    } else {
      ++j;
      if (j != k) {
        words.elements()[static_cast<size_t>(j)] = words.elements()[at_k];
        counts[static_cast<size_t>(j)] = counts[at_k];
      }
    }
  }
  return j + 1;
}

}  // namespace

MergeRequest SplitMergeRequest(std::string_view request, EngineHost& host) {
  return Split(request, host.variant());
}

void MergeCountFiles(std::string_view request, EngineHost& host) {
  const ProcedureVariant& variant = host.variant();
  ProcedureDisplay* const display = variant.display;
  CountTable table(variant.merge_table_bound);
  if (variant.handler_before_request) host.InstallErrorHandler();

  const MergeRequest split = Split(request, variant);
  if (!variant.handler_before_request) host.InstallErrorHandler();

  for (const std::string& name : split.inputs) {
    Mark(display, kMarkOpeningInput);
    if (display != nullptr) ShowInterestingName(*display, name, "Find the Problem");
    OpenFile(1, name, FileMode::Reading);
    Mark(display, kMarkInputOpen);
    ReadCountEntries(1, table, [display] { Mark(display, kMarkReadingLine); });
    CloseFile(1);
  }
  Mark(display, kMarkInputsRead);

  if (table.size() < 2) EndWithCheckLine("File has less than two lines.");
  SortWithTags(table.words, 0, table.size(), &table.counts, SortOrder::Ascending,
               AsciiUpperCollation());
  const int entries = Collapse(table);

  Mark(display, kMarkWritingOutput);
  if (display != nullptr) {
    std::string text = split.output;
    text += '|';
    AppendNumberText(text, TextLength(split.output));
    ShowInterestingName(*display, text, "The Output File Observer");
  }
  OpenFile(1, split.output, FileMode::Writing);
  WriteCountEntries(1, table.words, table.counts, static_cast<size_t>(entries),
                    CountLayout::PrintedNumber);
  CloseFile(1);
  Mark(display, kMarkOutputWritten);
}

}  // namespace qm
