// Merging count files: read every input into one table, sort it
// alphabetically, add up the counts of identical words, write the result.
//
// The tool and the interactive program run the same steps; what differs
// between them is their host's description (ProcedureVariant) or goes
// through the host (line marks, message boxes, the handler in force).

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

void Mark(const ProcedureVariant& variant, EngineHost& host, int16_t mark) {
  if (variant.marks) host.SetLineMark(mark);
}

void ShowInterestingName(EngineHost& host, std::string_view text, std::string_view caption) {
  // The button pressed makes no difference to the merge.
  host.ShowMessageBox(Concat("Interesting FileName=", text), caption, kBoxYesNoTaskModal);
}

MergeRequest Split(std::string_view request, const ProcedureVariant& variant, EngineHost& host) {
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
  Mark(variant, host, 100);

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
  return Split(request, host.variant(), host);
}

void MergeCountFiles(std::string_view request, EngineHost& host) {
  const ProcedureVariant& variant = host.variant();
  CountTable table(variant.merge_table_bound);
  if (variant.handler_before_request) host.InstallErrorHandler();

  const MergeRequest split = Split(request, variant, host);
  if (!variant.handler_before_request) host.InstallErrorHandler();

  for (const std::string& name : split.inputs) {
    Mark(variant, host, 101);
    if (variant.shows) ShowInterestingName(host, name, "Find the Problem");
    OpenFile(1, name, FileMode::Reading);
    Mark(variant, host, 102);
    ReadCountEntries(1, table, [&] { Mark(variant, host, 200); });
    CloseFile(1);
  }
  Mark(variant, host, 300);

  if (table.size() < 2) EndWithCheckLine("File has less than two lines.");
  SortWithTags(table.words, 0, table.size(), &table.counts, SortOrder::Ascending,
               UpperCaseCollation());
  const int entries = Collapse(table);

  Mark(variant, host, 500);
  if (variant.shows) {
    std::string text = split.output;
    text += '|';
    AppendNumberText(text, TextLength(split.output));
    ShowInterestingName(host, text, "The Output File Observer");
  }
  OpenFile(1, split.output, FileMode::Writing);
  WriteCountEntries(1, table.words, table.counts, static_cast<size_t>(entries),
                    CountLayout::PrintedNumber);
  CloseFile(1);
  Mark(variant, host, 600);
}

}  // namespace qm
