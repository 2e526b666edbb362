// File names as the bridge matches them: without regard to letter case, and
// against patterns with "*" and "?" (the directory listings of list boxes,
// finding resource scripts, the script counterpart's file steps).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The regular files of `folder` whose names match `pattern` (as
// MatchesWildcard has it, core/ascii.h), in byte order of their names.  A
// folder that cannot be read has none.
std::vector<std::string> ListMatchingFiles(const std::string& folder, std::string_view pattern);

// The path of the regular file of `folder` called `name` without regard to
// case, as FindRegularFile (files/names.h) finds it; empty when there is
// none.  A file of the current directory ("" or ".") is named without a
// folder.
std::string FindFileNoCase(const std::string& folder, std::string_view name);

}  // namespace qm
