// What the interactive shell holds for the whole run: the handles of its
// windows and controls, the current count file and the running flag; and
// the identifiers of its menu commands and work dialog controls.
#pragma once

#include <cstdint>
#include <string>

#include "shell/bridge.h"

namespace qm {

// Menu commands of "MainMenu" in "QMMENU.RC".
inline constexpr int16_t IDM_COUNT = 100;
inline constexpr int16_t IDM_SORT = 200;
inline constexpr int16_t IDM_TOTALS = 300;
inline constexpr int16_t IDM_MERGE = 400;
inline constexpr int16_t IDM_EXIT = 500;
inline constexpr int16_t IDM_VIEW = 600;

// Controls of the work dialog "MAINDLG" in "qmmndlg.rc".
inline constexpr int16_t IDC_PATTERN = 101;   // edit: file pattern, current count file
inline constexpr int16_t IDC_FILES = 103;     // list box: files, or lines of a count file
inline constexpr int16_t IDC_MERGE = 107;     // button: merge the selected files
inline constexpr int16_t IDC_OUTPUT = 108;    // edit: name of the merge output
inline constexpr int16_t IDC_SELECTED = 109;  // list box: files chosen for merging
inline constexpr int16_t IDC_CLOSE = 110;     // button: end the merge selection
inline constexpr int16_t IDC_LIST = 111;      // button: list the matching files again

// The handles of the work dialog's controls.  The buttons are recognised by
// identifier; their handles are looked up but not used.
struct WorkDialogControls {
  Handle pattern = 0;
  Handle files = 0;
  Handle merge = 0;
  Handle close = 0;
  Handle output = 0;
  Handle selected = 0;
  Handle list = 0;
};

struct ShellState {
  Handle main_window = 0;
  Handle menu_script = 0;
  Handle menu = 0;
  Handle dialog_script = 0;
  Handle dialog = 0;
  WorkDialogControls controls;
  // The count file that sort and totals work on; set by count and view.
  std::string count_file;
  // The main loop runs while it is set; Yes to the exit question clears it.
  bool running = false;
};

}  // namespace qm
