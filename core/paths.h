// Path names as text: joining them, taking them apart and their normal
// form.  Nothing here looks at the file system.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// `directory` and `entry` joined by one "/" ("" is the current directory,
// and gives `entry` itself).
std::string JoinPath(std::string_view directory, std::string_view entry);

// The directory part of `path`: "" when it holds no "/", "/" for an entry of
// the root directory.
std::string DirectoryOf(std::string_view path);

// The part of `path` after its last "/" (all of it when it holds none).
std::string_view EntryOf(std::string_view path);

// `path` taken from `folder` (itself when absolute), in the normal form that
// std::filesystem's lexically_normal gives it ("/a/bin/../share" is
// "/a/share"), made without the library's path code.
std::string NormalPath(std::string_view folder, std::string_view path);

}  // namespace qm
