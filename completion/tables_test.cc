// Each program's bash completion against its option table.  Bash calls the
// completion function as at a Tab, in a folder of text files, count files
// and a folder, and it must offer what the table says the program reads at
// the cursor: the options and their values, the arguments by position.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/optiontable.h"
#include "testing/optiontables.h"
#include "testing/programs.h"

namespace qm::testing {
namespace {

using Words = std::vector<std::string>;

// The folder the completion runs in.
Files CompletionFolder() {
  return {{"A.CNT", ""}, {"OLD.BNT", ""},   {"README", ""}, {"STORY.TXT", ""},
          {"b.cnt", ""}, {"notes.txt", ""}, {"sub/", ""}};
}

// What the completion offers in that folder for `kind`, in the order of
// the C locale.  Folders end in "\", as the tools separate them.
Words Offered(Completion kind) {
  switch (kind) {
    case Completion::kNothing:
      return {};
    case Completion::kAnyFile:
      return {"A.CNT", "OLD.BNT", "README", "STORY.TXT", "b.cnt", "notes.txt", "sub"};
    case Completion::kFolder:
      return {"sub"};
    case Completion::kTextFile:
      return {"STORY.TXT", "notes.txt", "sub\\"};
    case Completion::kCountFile:
      return {"A.CNT", "OLD.BNT", "b.cnt", "sub\\"};
  }
  return {};
}

Words Sorted(Words words) {
  std::sort(words.begin(), words.end());
  return words;
}

// What the program reads as `entry`'s value: its choices, or what its kind
// of completion offers.
Words ValueWords(const OptionEntry& entry) {
  if (entry.choices.empty()) return Offered(entry.completion);
  Words words;
  for (const Choice& choice : entry.choices) words.emplace_back(choice.word);
  return Sorted(words);
}

// A command line up to the cursor as bash splits it into words, the last
// the one being completed, and what the completion must offer there.
struct Probe {
  Words line;
  Words offered;
};

// The arguments read by position.  At each position up to one after the
// last, an empty word offers the values and the literal arguments read
// there (each by its first spelling); a prefix ("/") offers itself before
// each of its entry's values.
std::vector<Probe> PositionProbes(const OptionTable& table) {
  int last = 0;
  for (const OptionEntry& entry : table.entries) {
    if (entry.reading == Reading::kPosition) last = std::max(last, entry.last);
  }
  std::vector<Probe> probes;
  for (int position = 1; last > 0 && position <= last + 1; ++position) {
    Words before{std::string(table.program)};
    before.insert(before.end(), static_cast<size_t>(position - 1), "A.CNT");
    Words offered;
    for (const OptionEntry& entry : table.entries) {
      if (entry.reading != Reading::kPosition || position < entry.first || position > entry.last) {
        continue;
      }
      if (entry.spellings.empty()) {
        const Words values = Offered(entry.completion);
        offered.insert(offered.end(), values.begin(), values.end());
      } else if (entry.value.empty()) {
        offered.emplace_back(Spellings(entry).front());
      } else {
        Words prefixed;
        for (const std::string& value : ValueWords(entry)) {
          prefixed.push_back(std::string(entry.spellings) + value);
        }
        Words line = before;
        line.emplace_back(entry.spellings);
        probes.push_back({line, prefixed});
      }
    }
    before.emplace_back();
    probes.push_back({before, Sorted(offered)});
  }
  return probes;
}

// The options.  "-" offers every spelling, a long one that takes a value
// with its "=".  After an option that takes a value its values are
// offered, also after the "=" of a long one, which bash makes a word of
// its own, and after the beginning of a choice, with the other choices that
// begin so.
std::vector<Probe> OptionProbes(const OptionTable& table) {
  const std::string program(table.program);
  std::vector<Probe> probes;
  Words spellings;
  for (const OptionEntry& entry : table.entries) {
    if (entry.reading != Reading::kOption) continue;
    for (std::string_view spelling_view : Spellings(entry)) {
      const std::string spelling(spelling_view);
      const bool is_long = spelling.starts_with("--");
      spellings.push_back(spelling + (is_long && !entry.value.empty() ? "=" : ""));
      if (entry.value.empty()) continue;
      probes.push_back({{program, spelling, ""}, ValueWords(entry)});
      if (!is_long) continue;
      probes.push_back({{program, spelling, "="}, ValueWords(entry)});
      if (entry.choices.empty()) continue;
      // Every choice that begins as the last one does ("json", "jsonl").
      const std::string begun(entry.choices.back().word.substr(0, 1));
      Words begin_so;
      for (const Choice& choice : entry.choices) {
        if (choice.word.starts_with(begun)) begin_so.emplace_back(choice.word);
      }
      probes.push_back({{program, spelling, "=", begun}, Sorted(begin_so)});
    }
  }
  if (!spellings.empty()) probes.push_back({{program, "-"}, Sorted(spellings)});
  return probes;
}

// The arguments that are not options: an empty word offers their values.
std::vector<Probe> OperandProbes(const OptionTable& table) {
  std::vector<Probe> probes;
  for (const OptionEntry& entry : table.entries) {
    if (entry.reading == Reading::kOperand) {
      probes.push_back({{std::string(table.program), ""}, Offered(entry.completion)});
    }
  }
  return probes;
}

std::vector<Probe> ProbesOf(const OptionTable& table) {
  std::vector<Probe> probes = PositionProbes(table);
  for (auto more : {OptionProbes(table), OperandProbes(table)}) {
    probes.insert(probes.end(), more.begin(), more.end());
  }
  return probes;
}

// Sources the completion file $1, finds the function it gives the program
// $2, and calls it on the words after those two as bash would.
constexpr char kCompleteScript[] = R"(. "$1" || exit 1
registered=$(complete -p "$2") || exit 1
function=${registered##* -F }
function=${function%% *}
shift 2
COMP_WORDS=("$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE="${COMP_WORDS[*]}"
COMP_POINT=${#COMP_LINE}
COMPREPLY=()
"$function"
printf '%s\n' "${COMPREPLY[@]}"
)";

// What the completion of `program` offers in `folder` for `line`.
Words Complete(std::string_view program, const Words& line, const std::string& folder) {
  Words args{"-c", kCompleteScript, "bash",
             std::string(QM_SOURCE_DIR_PATH) + "/completion/" + std::string(program),
             std::string(program)};
  args.insert(args.end(), line.begin(), line.end());
  const ProgramRun run = RunProgram(QM_BASH_PATH, args, folder);
  EXPECT_EQ(run.status, 0);
  Words offered;
  for (std::string_view word : SplitLines(run.out)) {
    if (!word.empty()) offered.emplace_back(word);
  }
  return Sorted(offered);
}

std::string Shown(const Words& line) {
  std::string shown;
  for (const std::string& word : line) shown += "'" + word + "' ";
  return shown;
}

TEST(Completion, OffersWhatTheOptionTableSays) {
  Folder folder;
  folder.Put(CompletionFolder());
  for (const OptionTable& table : SuiteOptionTables()) {
    SCOPED_TRACE(table.program);
    for (const Probe& probe : ProbesOf(table)) {
      EXPECT_EQ(Complete(table.program, probe.line, folder.path()), probe.offered)
          << Shown(probe.line);
    }
  }
}

}  // namespace
}  // namespace qm::testing
