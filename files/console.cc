// The console: printed output that goes to standard output.

#include "files/console.h"

#include <cerrno>
#include <string>

#include "files/filesystem.h"

namespace qm {

namespace {

constexpr size_t kConsoleBufferSize = 8192;

struct ConsoleState {
  bool initialised = false;
  bool terminal = false;
  int width = 0;          // 0: unlimited
  int forced_width = -1;  // set by tests
  int column = 0;         // of the cursor, 0 at the start of a line
  std::string pending;
  bool failed = false;  // standard output failed: later output goes nowhere
  bool closed = false;  // standard output was closed at the start
  console::Observer* observer = nullptr;
  std::string line;  // what the observer gets at the line's end
};

// The one console of the program, as it stands.
ConsoleState& ConsoleStateOnly() {
  static ConsoleState state;
  return state;
}

// The console, ready to write: set up on first use.
ConsoleState& TheConsole() {
  ConsoleState& state = ConsoleStateOnly();
  if (!state.initialised) {
    state.initialised = true;
    state.terminal = fs::StandardOutputIsTerminal();
    state.width = state.terminal ? fs::TerminalWidth() : 0;
    state.pending.reserve(kConsoleBufferSize);
  }
  return state;
}

int Width(const ConsoleState& state) {
  return state.forced_width >= 0 ? state.forced_width : state.width;
}

// Writes `bytes` to standard output.  The first failure is raised; the
// console then drops everything, so the program's clean-up and its last
// report run as if the output had gone out.
void WriteOut(ConsoleState& state, std::string_view bytes) {
  if (state.failed) return;
  // The null device in a closed descriptor's place would take the bytes.
  const int error = state.closed ? EBADF : fs::WriteStandardOutput(bytes.data(), bytes.size());
  if (error == 0) return;
  state.failed = true;
  state.pending.clear();
  throw ConsoleWriteError(error);
}

void WritePending(ConsoleState& state) {
  WriteOut(state, state.pending);
  state.pending.clear();
}

void Emit(ConsoleState& state, std::string_view bytes) {
  if (state.failed) return;
  if (state.pending.size() + bytes.size() > kConsoleBufferSize) WritePending(state);
  if (bytes.size() > kConsoleBufferSize) {
    WriteOut(state, bytes);
  } else {
    state.pending.append(bytes);
  }
}

// Moves the cursor over `bytes` as the screen does: a CR goes back to the
// start of the line, and a full line continues on the next one.
void Advance(ConsoleState& state, std::string_view bytes, int width) {
  if (width <= 0) return;
  for (char c : bytes) {
    if (c == '\r') {
      state.column = 0;
    } else if (c != '\n' && ++state.column == width) {
      state.column = 0;
    }
  }
}

}  // namespace

namespace console {

void WriteItem(std::string_view item) {
  ConsoleState& state = TheConsole();
  const int width = Width(state);
  if (width > 0 && state.column > 0 && item.size() <= static_cast<size_t>(width) &&
      item.size() > static_cast<size_t>(width - state.column)) {
    Emit(state, "\r\n");
    state.column = 0;
  }
  Emit(state, item);
  Advance(state, item, width);
  if (state.observer != nullptr) state.line.append(item);
}

void EndLine() {
  ConsoleState& state = TheConsole();
  Emit(state, "\r\n");
  state.column = 0;
  if (state.observer != nullptr) {
    state.observer->ConsoleLine(state.line);
    state.line.clear();
  }
  if (state.terminal) {
    Flush();
    // Follow the terminal when its window is resized.
    state.width = fs::TerminalWidth();
  }
}

void Flush() {
  ConsoleState& state = TheConsole();
  if (state.pending.empty()) return;
  WritePending(state);
}

void MarkOutputClosed() {
  // Before the memory reserve: nothing is set up, nothing allocated.
  ConsoleStateOnly().closed = true;
}

void SetObserver(Observer* observer) {
  ConsoleState& state = TheConsole();
  state.observer = observer;
  state.line.clear();
}

}  // namespace console

namespace testing {

void SetConsoleWidth(int width) {
  ConsoleState& state = TheConsole();
  state.forced_width = width < 0 ? -1 : width;
  state.column = 0;
}

}  // namespace testing

}  // namespace qm
