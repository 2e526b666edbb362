// File names as the bridge matches them: without regard to letter case, and
// against patterns with "*" and "?" (the directory listings of list boxes,
// finding resource scripts, the script counterpart's file steps).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// a and b are equal when letters a to z are taken as A to Z.
bool SameNameNoCase(std::string_view a, std::string_view b);

// Whether `name` matches `pattern` without regard to letter case: "*" stands
// for any run of characters (dots included), "?" for any one character.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The regular files of `folder` whose names match `pattern`, in byte order of
// their names.  A folder that cannot be read has none.
std::vector<std::string> ListMatchingFiles(const std::string& folder, std::string_view pattern);

// The path of the regular file of `folder` called `name` without regard to
// case (the exact name first; otherwise the first match in byte order);
// empty when there is none.
std::string FindFileNoCase(const std::string& folder, std::string_view name);

}  // namespace qm
