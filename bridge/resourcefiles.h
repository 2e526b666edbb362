// Where the bridge finds the resource scripts of a program: the current
// directory first, then the installed data directory, found from the
// program's own folder, then, for a run from the build tree only, the source
// tree's resources folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/resourcescript.h"

namespace qm {

// The folders searched, in order, without repeats; "." is the current
// directory.
std::vector<std::string> ResourceSearchPath();

// The path of the script `name` (matched without regard to case) in the
// first of `folders` that holds it; empty when none does.
std::string FindResourceScript(std::string_view name, const std::vector<std::string>& folders);

// The resource scripts a counterpart has read, by handle: 1 for the first.
class ResourceScriptTable {
 public:
  explicit ResourceScriptTable(std::vector<std::string> folders) : folders_(std::move(folders)) {}

  // Finds and reads the script `file_name`; returns its handle, or 0 when it
  // is missing or malformed, with `problem` set to the line that tells why.
  int16_t Open(std::string_view file_name, std::string& problem);

  // The script of `handle`; null for a handle never returned by Open.
  const ResourceScript* Find(int16_t handle) const;

 private:
  std::vector<std::string> folders_;
  std::vector<ResourceScript> scripts_;  // handle h at index h - 1
};

}  // namespace qm
