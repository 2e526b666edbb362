/*
 * Turns script text into ScriptStep values, either the whole text at once (ParseScript) or line by
 * line from a descriptor or string (ScriptReader). Both routes go through StepOfLine and
 * ParseStep, which looks up the step name and lets Arguments consume the rest from left to right.
 * Errors travel as data: a bad line yields a step whose kind is still kMalformed and whose problem
 * holds the message, so parsing goes on and the caller meets the error in script order. With
 * ScriptReader, Next() shows a step and Take() releases it; without Take() the same step comes
 * back.
 */
#include "bridge/script/scriptsteps.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <utility>

#include "bridge/script/transcript.h"

namespace qm {

namespace {

struct StepName {
  const char* name;
  ScriptStep::Kind kind;
};

// The spelling must match exactly, including case. kMalformed has no entry, so a script cannot ask
// for it by name.
constexpr StepName kStepNames[] = {
    {"menu", ScriptStep::Kind::kMenu},     {"close", ScriptStep::Kind::kClose},
    {"click", ScriptStep::Kind::kClick},   {"dblclick", ScriptStep::Kind::kDblClick},
    {"post", ScriptStep::Kind::kPost},     {"type", ScriptStep::Kind::kType},
    {"remove", ScriptStep::Kind::kRemove}, {"idle", ScriptStep::Kind::kIdle},
    {"dump", ScriptStep::Kind::kDump},     {"yes", ScriptStep::Kind::kYes},
    {"no", ScriptStep::Kind::kNo},         {"ok", ScriptStep::Kind::kOk},
    {"file", ScriptStep::Kind::kFile},     {"cancel", ScriptStep::Kind::kCancel},
    {"refuse", ScriptStep::Kind::kRefuse},
};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

constexpr size_t kExcerptLimit = 200;
// A word that is no number, quoted after its step.
constexpr size_t kWordExcerptLimit = 20;
// Scripts are short: a larger read would only touch more fresh memory,
// which costs more than the reads it saves.
constexpr size_t kReadSize = 4096;

// The step of one script line (without its LF): false for an ignored line.
bool StepOfLine(std::string_view source, int line, ScriptStep& step) {
  // One CR is dropped so that scripts with CRLF line ends parse like those with LF. It has to go
  // before the emptiness test, or a blank CRLF line would count as a step.
  if (!source.empty() && source.back() == '\r') source.remove_suffix(1);
  size_t first = 0;
  while (first < source.size() && IsBlank(source[first])) ++first;
  source.remove_prefix(first);
  if (source.empty() || source[0] == '#') return false;
  step = ParseStep(source, line);
  return true;
}

// Reads the arguments of one step from left to right.
class Arguments {
 public:
  explicit Arguments(std::string_view rest) : rest_(rest) {}

  // The next blank-separated argument; nullopt when there is none.
  std::optional<std::string_view> Word() {
    if (!has_more_) return std::nullopt;
    // Just a space separates arguments; a tab stays part of the word. Two spaces in a row give an
    // empty word, which Number() reports as a missing argument.
    size_t blank = rest_.find(' ');
    std::string_view word = rest_.substr(0, blank);
    if (blank == std::string_view::npos) {
      has_more_ = false;
      rest_ = {};
    } else {
      rest_.remove_prefix(blank + 1);
    }
    return word;
  }

  // A 16-bit number: decimal (possibly negative) or 0x hexadecimal.
  bool Number(int16_t& value, const char* what, std::string& problem) {
    std::optional<std::string_view> word = Word();
    if (!word || word->empty()) {
      problem = std::string("expected ") + what;
      return false;
    }
    std::string_view digits = *word;
    int base = 10;
    // A bare "0x" is too short for the prefix and is read as decimal, where parsing stops at the x
    // and the end check below refuses it.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
      base = 16;
      digits.remove_prefix(2);
    }
    long v = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
    // The range joins the signed and unsigned 16-bit spellings. The end test refuses trailing
    // characters as in "12a", and the last test refuses "0x-5", since from_chars takes a minus
    // sign in base 16 too.
    if (ec != std::errc() || end != digits.data() + digits.size() || v < -32768 || v > 65535 ||
        (base == 16 && digits[0] == '-')) {
      problem = std::string("expected ") + what + " (a 16-bit number), found \"" +
                Excerpt(*word, kWordExcerptLimit) + "\"";
      return false;
    }
    // Keeps the bit pattern: 65535 and -1 both become -1, and 0x8000 becomes -32768.
    value = static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
    return true;
  }

  // TEXT: the rest of the line, or a quoted text that must end it.
  bool Text(std::string& text, std::string& problem) {
    // Takes everything left, so no argument can follow a TEXT. Unquoted text keeps its trailing
    // blanks, and a missing one is an empty string, not an error.
    std::string_view rest = has_more_ ? rest_ : std::string_view();
    has_more_ = false;
    rest_ = {};
    if (rest.empty() || rest[0] != '"') {
      text = std::string(rest);
      return true;
    }
    size_t end = 0;
    if (!UnquoteText(rest, text, end, problem)) return false;
    // `end` is one past the closing quote, so even a single blank after it is refused.
    if (end != rest.size()) {
      problem = "expected the end of the line after the quoted text";
      return false;
    }
    return true;
  }

  // Whether the next argument begins with `c`.
  bool NextStartsWith(char c) const { return has_more_ && !rest_.empty() && rest_[0] == c; }

  // Whether nothing but trailing blanks is left.
  bool AtEnd() const {
    if (!has_more_) return true;
    for (char c : rest_) {
      if (!IsBlank(c)) return false;
    }
    return true;
  }

 private:
  std::string_view rest_;
  bool has_more_ = true;
};

// The step called `name`; null when there is none.
const StepName* FindStepName(std::string_view name) {
  for (const StepName& s : kStepNames) {
    if (name == s.name) return &s;
  }
  return nullptr;
}

// idle N: a count of 0 or more.
bool ReadCount(Arguments& args, int& count, std::string& problem) {
  // The sign must be looked at before Number() consumes the word: afterwards -1 and 65535 are the
  // same int16_t.
  const bool negative = args.NextStartsWith('-');
  int16_t n = 0;
  bool ok = args.Number(n, "a count", problem);
  if (ok && negative) {
    ok = false;
    problem = "expected a count of 0 or more";
  }
  // Undoes the wrap into int16_t: 40000 arrives as -25536 and becomes 40000 again.
  count = static_cast<uint16_t>(n);
  return ok;
}

// The index N of an item named "@N"; false for any other text.
bool ItemIndexOf(std::string_view text, int16_t& index) {
  // A lone "@" is ordinary text, and so are "@12a" and "@40000", which fail the checks below. They
  // raise no error; the caller goes on to treat them as the item's text.
  if (text.size() <= 1 || text[0] != '@') return false;
  const std::string_view digits = text.substr(1);
  int v = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc() || end != digits.data() + digits.size() || v < 0 || v > 32767) {
    return false;
  }
  index = static_cast<int16_t>(v);
  return true;
}

// dblclick ID TEXT: the item by its text, or by its index with @N unless
// the text is quoted.
bool ReadItem(Arguments& args, ScriptStep& step, std::string& problem) {
  if (!args.Number(step.id, "an identifier", problem)) return false;
  // Read before Text() strips the quotes. With them, "@3" means the item whose text is @3; without
  // them, @3 means index 3.
  const bool quoted = args.NextStartsWith('"');
  if (!args.Text(step.text, problem)) return false;
  if (!quoted) step.by_index = ItemIndexOf(step.text, step.index);
  return true;
}

// remove NAME, file NAME: a name that is not empty.
bool ReadFileName(Arguments& args, const StepName& known, std::string& name, std::string& problem) {
  if (!args.Text(name, problem)) return false;
  // Both a missing argument and a pair of empty quotes end up here as an empty name.
  if (!name.empty()) return true;
  problem = std::string("expected a file name after ") + known.name;
  return false;
}

// The arguments of the step `known` into `step`; false with `problem` set
// when they are malformed.
bool ReadArguments(const StepName& known, Arguments& args, ScriptStep& step, std::string& problem) {
  using Kind = ScriptStep::Kind;
  switch (known.kind) {
    case Kind::kMenu:
    case Kind::kClick:
      return args.Number(step.id, "an identifier", problem);
    case Kind::kPost:
      // && fixes the reading order to that of the script, MSG ID CODE, and stops at the first bad
      // argument so that `problem` describes that one.
      return args.Number(step.message, "a message number", problem) &&
             args.Number(step.id, "an identifier", problem) &&
             args.Number(step.code, "a notification code", problem);
    case Kind::kIdle:
      return ReadCount(args, step.count, problem);
    case Kind::kType:
      return args.Number(step.id, "an identifier", problem) && args.Text(step.text, problem);
    case Kind::kDblClick:
      return ReadItem(args, step, problem);
    case Kind::kRemove:
    case Kind::kFile:
      return ReadFileName(args, known, step.text, problem);
    // These steps take no arguments. ParseStep refuses leftover text through AtEnd(), so nothing
    // has to be checked here.
    default:
      return true;
  }
}

}  // namespace

// kRefuse falls under the default and gives false.
bool IsAnswer(ScriptStep::Kind kind) {
  switch (kind) {
    case ScriptStep::Kind::kYes:
    case ScriptStep::Kind::kNo:
    case ScriptStep::Kind::kOk:
    case ScriptStep::Kind::kFile:
    case ScriptStep::Kind::kCancel:
      return true;
    default:
      return false;
  }
}

ScriptStep ParseStep(std::string_view source, int line) {
  ScriptStep step;
  step.line = line;
  step.source = std::string(source);

  size_t blank = source.find(' ');
  std::string_view name = source.substr(0, blank);
  // Trailing blanks after a step without a TEXT are harmless.
  while (!name.empty() && IsBlank(name.back())) name.remove_suffix(1);
  Arguments args(blank == std::string_view::npos ? std::string_view() : source.substr(blank + 1));
  if (blank == std::string_view::npos) args.Word();  // no arguments at all

  const StepName* known = FindStepName(name);
  if (known == nullptr) {
    // step.kind is left at its default, kMalformed, which is what marks the step as an error.
    step.problem = "unknown step \"" + Excerpt(name) + "\"";
    return step;
  }
  std::string problem;
  bool ok = ReadArguments(*known, args, step, problem);
  // Catches surplus arguments, as in "close 3" or "menu 5 6"; trailing blanks pass.
  if (ok && !args.AtEnd()) {
    ok = false;
    problem = std::string("unexpected text after the step ") + known->name;
  }
  if (!ok) {
    step.problem = "malformed step \"" + Excerpt(step.source) + "\": " + problem;
    return step;
  }
  // Set last, after every check, so a step has a real kind only if it parsed completely. Fields
  // filled before a failure may remain in a malformed step.
  step.kind = known->kind;
  return step;
}

Script ParseScript(std::string_view text) {
  Script script;
  int line = 0;
  while (!text.empty()) {
    ++line;
    size_t end = text.find('\n');
    std::string_view source = text.substr(0, end);
    // A final LF leaves `text` empty and starts no further line: "close\n" is one line and gives
    // end_line 2, and an empty script gives 1.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ScriptStep step;
    if (StepOfLine(source, line, step)) script.steps.push_back(std::move(step));
  }
  script.end_line = line + 1;
  return script;
}

ScriptReader::ScriptReader(int fd) : fd_(fd) {}

// fd_ stays -1, so Fill() reports the end of the data as soon as the text is used up.
ScriptReader::ScriptReader(std::string text) : buffer_(std::move(text)) {}

ScriptReader::~ScriptReader() {
  if (fd_ >= 0) ::close(fd_);
}

// The descriptor's ownership moves along: the source is left with -1, so its destructor does not
// close the descriptor now held here.
ScriptReader::ScriptReader(ScriptReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      read_error_(other.read_error_),
      buffer_(std::move(other.buffer_)),
      position_(other.position_),
      line_(other.line_),
      has_step_(other.has_step_),
      step_(std::move(other.step_)) {}

// Gets more bytes into buffer_; false once there are none. ReadLine() calls it when the buffer is
// used up, so the erase empties it and the buffer does not grow with the script.
bool ScriptReader::Fill() {
  if (fd_ < 0) return false;
  buffer_.erase(0, position_);
  position_ = 0;
  const size_t old_size = buffer_.size();
  buffer_.resize(old_size + kReadSize);
  ssize_t n;
  do n = ::read(fd_, buffer_.data() + old_size, kReadSize);
  while (n < 0 && errno == EINTR);
  buffer_.resize(old_size + (n > 0 ? static_cast<size_t>(n) : 0));
  if (n > 0) return true;
  // errno is saved before close(), which may overwrite it. Next() uses read_error_ to tell a
  // failed read from a normal end.
  if (n < 0) read_error_ = errno;
  ::close(fd_);
  fd_ = -1;
  return false;
}

bool ScriptReader::ReadLine(std::string& line, bool& too_long) {
  line.clear();
  too_long = false;
  bool any = false;
  for (;;) {
    // At the end of the data, `any` tells a last line without LF, which still counts, from no line
    // at all.
    if (position_ == buffer_.size() && !Fill()) return any;
    any = true;
    const std::string_view rest = std::string_view(buffer_).substr(position_);
    const size_t end = rest.find('\n');
    const std::string_view piece = rest.substr(0, end);
    // `line` stops growing at kStepLimit, but the loop keeps consuming up to the LF so that the
    // next line starts in the right place. A line of exactly 65536 bytes is still accepted; a CR
    // counts towards the length.
    const size_t room = kStepLimit - line.size();
    if (piece.size() > room) too_long = true;
    line.append(piece.substr(0, room));
    position_ += end == std::string_view::npos ? rest.size() : end + 1;
    if (end != std::string_view::npos) return true;
  }
}

const ScriptStep* ScriptReader::Next() {
  std::string source;
  bool too_long = false;
  while (!has_step_) {
    if (!ReadLine(source, too_long)) {
      if (read_error_ == 0) return nullptr;
      step_ = ScriptStep{};
      step_.line = line_ + 1;
      step_.problem = std::string("cannot read the script: ") + std::strerror(read_error_);
      // Cleared so that the failure is handed out as one malformed step. After Take(), the
      // following call finds no error and returns null.
      read_error_ = 0;
      has_step_ = true;
      break;
    }
    ++line_;
    // Tested before too_long, so a comment line of any length is ignored instead of being
    // reported. Ignored lines have already been counted in line_.
    if (!StepOfLine(source, line_, step_)) continue;
    if (too_long) {
      // Discards whatever was parsed from the cut line, which might have looked like a valid step.
      step_ = ScriptStep{};
      step_.line = line_;
      step_.source = source.substr(0, kExcerptLimit);
      step_.problem = "malformed step \"" + Excerpt(source) + "\": longer than " +
                      std::to_string(kStepLimit) + " bytes";
    }
    has_step_ = true;
  }
  return &step_;
}

void ScriptReader::Take() {
  // Lowers the flag but leaves step_ intact, so the pointer from Next() still works until the next
  // line is parsed.
  has_step_ = false;
}

size_t ScriptReader::CountLeft() {
  size_t left = 0;
  // Uses up the script: Next() gives null afterwards. Malformed steps count too, including the one
  // for a failed read.
  while (Next() != nullptr) {
    ++left;
    Take();
  }
  return left;
}

std::string Excerpt(std::string_view text, size_t limit) {
  if (text.size() <= limit) return std::string(text);
  // The dots come on top of the limit, so a cut text takes up to limit + 3 bytes.
  return std::string(text.substr(0, limit)) + "...";
}

}  // namespace qm
