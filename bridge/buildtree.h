// Where a program run from the build tree finds what the install puts beside
// it: the source tree's resource scripts and the built window module.  The
// build writes these paths into a small file beside its programs, and the
// install does not copy it, so an installed program names no build or
// source path and never reads or loads anything from those trees.
#pragma once

#include <string>
#include <string_view>

namespace qm {

// The name of the file the build writes beside its programs.
inline constexpr std::string_view kBuildTreeFileName = "quillmere-build-tree";

struct BuildTreePaths {
  std::string resources;  // the source tree's resources folder
  std::string module;     // the built window module
};

// Reads lines "resources PATH" and "module PATH" (other lines are ignored);
// the fields missing from `text` stay empty.
BuildTreePaths ParseBuildTree(std::string_view text);

// The paths of the file beside the running program; empty fields when there
// is no such file, as for an installed program.
BuildTreePaths BuildTreeOfProgram();

// The folder of the running program; empty when it cannot be known.
std::string ProgramFolder();

}  // namespace qm
