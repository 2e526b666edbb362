// The window counterpart as a module: quillmere loads it, and with it the
// toolkit, only when it opens a window, so that a run from a script starts
// as quickly and stays as small as the command-line tools.

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string_view>

#include "bridge/windowbridge.h"

extern "C" __attribute__((visibility("default"))) qm::Bridge* QmOpenWindowBridge(
    const char* name, size_t name_size, int16_t mode, qm::ConsoleWatch watch_console) {
  return qm::OpenWindowBridge(std::string_view(name, name_size), mode, std::cerr, watch_console)
      .release();
}
