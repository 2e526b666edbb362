// The script counterpart's script reader over arbitrary text.  Each line
// that is not empty or a "#" comment (after its leading blanks and TABs, and
// without a CR before its LF) is one step, in order, with its line number
// and its text; the step is the one ParseStep gives for that line; it is
// malformed exactly when it carries a problem; and a well-formed step
// written out again in its plain form reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/script/scriptsteps.h"
#include "bridge/script/transcript.h"
#include "fuzz/check.h"

namespace {

using Kind = qm::ScriptStep::Kind;

struct Line {
  int number;
  std::string source;
};

std::vector<Line> StepLines(std::string_view text, int& lines) {
  std::vector<Line> result;
  lines = 0;
  while (!text.empty()) {
    ++lines;
    const size_t end = text.find('\n');
    std::string_view source = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!source.empty() && source.back() == '\r') source.remove_suffix(1);
    while (!source.empty() && (source.front() == ' ' || source.front() == '\t')) {
      source.remove_prefix(1);
    }
    if (source.empty() || source.front() == '#') continue;
    result.push_back({lines, std::string(source)});
  }
  return result;
}

bool SameStep(const qm::ScriptStep& a, const qm::ScriptStep& b) {
  return a.kind == b.kind && a.line == b.line && a.source == b.source && a.id == b.id &&
         a.message == b.message && a.code == b.code && a.count == b.count &&
         a.by_index == b.by_index && a.index == b.index && a.text == b.text &&
         a.problem == b.problem;
}

const char* NameOf(Kind kind) {
  switch (kind) {
    case Kind::kMenu:
      return "menu";
    case Kind::kClose:
      return "close";
    case Kind::kClick:
      return "click";
    case Kind::kDblClick:
      return "dblclick";
    case Kind::kPost:
      return "post";
    case Kind::kType:
      return "type";
    case Kind::kRemove:
      return "remove";
    case Kind::kIdle:
      return "idle";
    case Kind::kDump:
      return "dump";
    case Kind::kYes:
      return "yes";
    case Kind::kNo:
      return "no";
    case Kind::kOk:
      return "ok";
    case Kind::kFile:
      return "file";
    case Kind::kCancel:
      return "cancel";
    case Kind::kRefuse:
      return "refuse";
    case Kind::kMalformed:
      return nullptr;
  }
  return nullptr;
}

// The step in its plain form: numbers in decimal, texts quoted.
std::string Written(const qm::ScriptStep& step) {
  std::string out = NameOf(step.kind);
  auto number = [&](int16_t n) { out += " " + std::to_string(n); };
  switch (step.kind) {
    case Kind::kMenu:
    case Kind::kClick:
      number(step.id);
      break;
    case Kind::kPost:
      number(step.message);
      number(step.id);
      number(step.code);
      break;
    case Kind::kIdle:
      out += " " + std::to_string(step.count);
      break;
    case Kind::kType:
      number(step.id);
      out += " " + qm::QuoteText(step.text);
      break;
    case Kind::kDblClick:
      number(step.id);
      out += " " + (step.by_index ? "@" + std::to_string(step.index) : qm::QuoteText(step.text));
      break;
    case Kind::kRemove:
    case Kind::kFile:
      out += " " + qm::QuoteText(step.text);
      break;
    default:
      break;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int lines = 0;
  const std::vector<Line> expected = StepLines(text, lines);
  const qm::Script script = qm::ParseScript(text);
  FUZZ_CHECK(script.end_line == lines + 1);
  FUZZ_CHECK(script.steps.size() == expected.size());
  for (size_t k = 0; k < expected.size(); ++k) {
    const qm::ScriptStep& step = script.steps[k];
    FUZZ_CHECK(step.line == expected[k].number && step.source == expected[k].source);
    FUZZ_CHECK(SameStep(step, qm::ParseStep(step.source, step.line)));
    FUZZ_CHECK((step.kind == Kind::kMalformed) == !step.problem.empty());
    if (step.kind == Kind::kMalformed) continue;
    FUZZ_CHECK(step.count >= 0 && step.count <= 65535);
    if (step.by_index)
      FUZZ_CHECK(step.kind == Kind::kDblClick && step.text.size() > 1 && step.text[0] == '@');
    if (step.kind == Kind::kFile || step.kind == Kind::kRemove) FUZZ_CHECK(!step.text.empty());
    const qm::ScriptStep again = qm::ParseStep(Written(step), step.line);
    FUZZ_CHECK(again.kind == step.kind && again.id == step.id && again.message == step.message &&
               again.code == step.code && again.count == step.count &&
               again.by_index == step.by_index && again.index == step.index);
    if (!step.by_index) FUZZ_CHECK(again.text == step.text);
  }
  return 0;
}
