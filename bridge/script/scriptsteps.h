// The steps of a script of user actions, as the script counterpart of the
// bridge replays them.
//
// One step a line; empty lines and lines whose first non-blank character is
// "#" are ignored.  Arguments are separated by one blank; a TEXT argument is
// the rest of the line after the blank that follows the previous argument,
// and one that begins with a double quote is a quoted text with the
// transcript's escapes.  Numbers are decimal, or hexadecimal with 0x.
//
// Event steps (taken by BridgePeekMessage): menu ID, close, click ID,
// dblclick ID TEXT (or @N), post MSG ID CODE, type ID TEXT, remove NAME,
// idle N, dump.  Answer steps (taken by the calls that wait for the user):
// yes, no, ok, file NAME, cancel, and refuse (as the first step only).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct ScriptStep {
  enum class Kind {
    kMenu,
    kClose,
    kClick,
    kDblClick,
    kPost,
    kType,
    kRemove,
    kIdle,
    kDump,
    kYes,
    kNo,
    kOk,
    kFile,
    kCancel,
    kRefuse,
    kMalformed,  // `problem` says what is wrong; reported when reached
  };
  Kind kind = Kind::kMalformed;
  int line = 0;           // the script's own line number
  std::string source;     // the step as written, without leading blanks
  int16_t id = 0;         // menu, click, dblclick, type: the identifier; post: ID
  int16_t message = 0;    // post: MSG
  int16_t code = 0;       // post: CODE
  int count = 0;          // idle: N
  bool by_index = false;  // dblclick @N
  int16_t index = 0;      // dblclick @N: N
  std::string text;       // dblclick, type: TEXT; remove, file: NAME
  std::string problem;    // kMalformed only
};

struct Script {
  std::vector<ScriptStep> steps;
  int end_line = 1;  // the line after the script's last line
};

Script ParseScript(std::string_view text);

// The longest step line a script may hold; a longer one is a malformed step.
inline constexpr size_t kStepLimit = 64 * 1024;

// A script read as its steps are taken, with the same steps and line numbers
// as ParseScript: one line is held at a time, so a script of any length
// takes bounded memory.
class ScriptReader {
 public:
  // Reads the open descriptor `fd` and closes it at the end.
  explicit ScriptReader(int fd);
  // Reads `text`.
  explicit ScriptReader(std::string text);
  ~ScriptReader();
  ScriptReader(ScriptReader&& other) noexcept;
  ScriptReader& operator=(ScriptReader&&) = delete;
  ScriptReader(const ScriptReader&) = delete;
  ScriptReader& operator=(const ScriptReader&) = delete;

  // The next step, not yet taken; null at the end of the script.  It stays
  // valid after Take() until the next call of Next().
  const ScriptStep* Next();
  void Take();
  // The line after the script's last line, once Next() has given null.
  int end_line() const { return line_ + 1; }
  // The steps not yet taken, the next one included; reads the rest.
  size_t CountLeft();

 private:
  // The next line without its LF; false at the end of the data.  A line
  // beyond kStepLimit is cut there and `too_long` set.
  bool ReadLine(std::string& line, bool& too_long);
  bool Fill();

  int fd_ = -1;
  int read_error_ = 0;
  std::string buffer_;
  size_t position_ = 0;
  int line_ = 0;
  bool has_step_ = false;
  ScriptStep step_;
};

// `text` as a script error line quotes it: at most `limit` bytes, "..."
// after a longer one.  A line quotes at most 200 bytes of a step.
std::string Excerpt(std::string_view text, size_t limit = 200);

// Parses one step line (without its line end); ignored lines are not steps.
ScriptStep ParseStep(std::string_view source, int line);

// Whether the step answers a message box or a file dialog.
bool IsAnswer(ScriptStep::Kind kind);

}  // namespace qm
