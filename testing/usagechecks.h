// Checks that the programs' tests make of their --help texts, which follow
// one form across the suite: "Usage: " lines, the --help and --version
// line, the exit statuses, plain text for a terminal.
#pragma once

#include <string_view>

namespace qm::testing {

// Expects `usage` to begin "Usage: PROGRAM", to name "PROGRAM --help |
// --version", and to explain under "Exit status:" each status from 0 to
// `highest_status` and none above it.
void ExpectUsageText(std::string_view program, std::string_view usage, int highest_status);

// Expects `text` to end with "\n" and each of its lines to be at most 79
// printable ASCII characters, none ending in a blank.
void ExpectPlainTerminalText(std::string_view text);

}  // namespace qm::testing
