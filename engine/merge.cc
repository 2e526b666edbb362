// Merging count files: read every input into one table, sort it
// alphabetically, add up the counts of identical words, write the result.
//
// The tool and the interactive program run the same steps; what differs
// between them is data (MergeVariant) or goes through the host (line marks,
// message boxes, the handler in force).

#include "engine/merge.h"

#include <cstdint>
#include <utility>

#include "engine/countfile.h"
#include "text/errors.h"
#include "text/keyedsort.h"
#include "text/linefiles.h"
#include "text/strings.h"

namespace qm {

namespace {

// What sets the interactive merge apart from the tool's.
struct MergeVariant {
  int table_bound;          // last index of the word and count tables
  bool handler_first;       // handler in force before the request is split
  bool strip_input_blanks;  // the dialog puts a blank before every input name
  bool trim_output;         // ... and the output name may carry trailing blanks
  bool marks_and_boxes;     // line marks and the two "Interesting FileName=" boxes
};

MergeVariant VariantFor(const EngineHost& host) {
  if (host.interactive()) return {MergeTableBound, true, true, true, true};
  return {WordTableBound, false, false, false, false};
}

void Mark(const MergeVariant& variant, EngineHost& host, int16_t mark) {
  if (variant.marks_and_boxes) host.SetLineMark(mark);
}

void ShowInterestingName(EngineHost& host, std::string_view text, std::string_view caption) {
  // The button pressed makes no difference to the merge.
  host.ShowMessageBox(Concat("Interesting FileName=", text), caption, kBoxYesNoTaskModal);
}

MergeRequest Split(std::string_view request, const MergeVariant& variant, EngineHost& host) {
  std::string_view inputs = TextBefore(request, "/");
  if (inputs.empty()) EndWithCheckLine("No Input Files Found.");

  std::string_view output = StripLeadingRepeats(request, inputs);
  output = StripLeadingBlanks(StripLeadingRepeats(output, "/"));
  if (variant.trim_output) output = StripTrailingBlanks(output);
  // The empty test above was made on the input part as it stood.
  if (variant.strip_input_blanks) inputs = StripLeadingBlanks(inputs);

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
  std::vector<std::string>& words = table.words;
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
        words[static_cast<size_t>(j)] = std::move(words[at_k]);
        counts[static_cast<size_t>(j)] = counts[at_k];
      }
    }
  }
  return j + 1;
}

}  // namespace

MergeRequest SplitMergeRequest(std::string_view request, EngineHost& host) {
  return Split(request, VariantFor(host), host);
}

void MergeCountFiles(std::string_view request, EngineHost& host) {
  const MergeVariant variant = VariantFor(host);
  CountTable table(variant.table_bound);
  if (variant.handler_first) host.InstallErrorHandler();

  const MergeRequest split = Split(request, variant, host);
  if (!variant.handler_first) host.InstallErrorHandler();

  for (const std::string& name : split.inputs) {
    if (variant.marks_and_boxes) {
      Mark(variant, host, 101);
      ShowInterestingName(host, name, "Find the Problem");
    }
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

  if (variant.marks_and_boxes) {
    Mark(variant, host, 500);
    std::string text = split.output;
    text += '|';
    AppendNumberText(text, TextLength(split.output));
    ShowInterestingName(host, text, "The Output File Observer");
  }
  OpenFile(1, split.output, FileMode::Writing);
  for (int i = 0; i < entries; ++i) {
    const auto at = static_cast<size_t>(i);
    WriteCountEntry(1, table.words[at], table.counts[at], CountLayout::PrintedNumber);
  }
  CloseFile(1);
  Mark(variant, host, 600);
}

}  // namespace qm
