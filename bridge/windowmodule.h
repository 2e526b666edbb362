// Loading the window counterpart, which lives in a module of its own so that
// only a program that opens a window loads the toolkit.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "bridge/errorstream.h"
#include "shell/bridge.h"

namespace qm {

// The name of the function the module defines:
//   Bridge* QmOpenWindowBridge(const char* name, size_t name_size, int16_t mode,
//                              ConsoleWatch watch_console)
inline constexpr const char* kWindowModuleEntry = "QmOpenWindowBridge";

// Loads the module (beside the installed program, else the one of the build
// tree) and opens the window counterpart, which is shown the program's
// console lines; a module that cannot be loaded
// gives a refused connection after one line on `errors`.
std::unique_ptr<Bridge> LoadWindowBridge(std::string_view name, int16_t mode, ErrorStream errors);

}  // namespace qm
