/*
 * Builds the ordered list of folders to search, finds a script in the first one that holds it, and
 * keeps the parsed scripts in a table under handles that count from 1. ResourceScriptTable::Open
 * turns a missing script and a ResourceScriptError alike into one line of text and the handle 0.
 */
#include "bridge/resourcefiles.h"

#include <algorithm>

#include "bridge/buildtree.h"
#include "bridge/filenames.h"
#include "core/paths.h"

// Set by the build: the installed data folder relative to the installed
// program's folder, so that an installation found under any prefix, or a
// package unpacked anywhere, reads its own scripts.
#ifndef QM_DATA_FROM_BIN
#define QM_DATA_FROM_BIN ""
#endif

namespace qm {

std::vector<std::string> ResourceSearchPath() {
  std::vector<std::string> folders = {"."};
  auto add = [&folders](const std::string& folder) {
    if (folder.empty()) return;
    // A folder named twice keeps its first, preferred place.
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(folder);
    }
  };
  const std::string program_folder = ProgramFolder();
  const std::string from_bin = QM_DATA_FROM_BIN;
  if (!program_folder.empty() && !from_bin.empty()) {
    add(NormalPath(program_folder, from_bin));
  }
  add(BuildTreeOfProgram().resources);
  return folders;
}

std::string FindResourceScript(std::string_view name, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    std::string path = FindFileNoCase(folder, name);
    if (!path.empty()) return path;
  }
  return "";
}

int16_t ResourceScriptTable::Open(std::string_view file_name, std::string& problem) {
  const std::string path = FindResourceScript(file_name, folders_);
  if (path.empty()) {
    problem = "quillmere: cannot find the resource script " + std::string(file_name) + "\n";
    return 0;
  }
  try {
    // Nothing is added when reading throws, so a failed script uses up no handle.
    scripts_.push_back(ReadResourceScript(path));
  } catch (const ResourceScriptError& e) {
    problem = "quillmere: " + std::string(e.what()) + "\n";
    return 0;
  }
  return static_cast<int16_t>(scripts_.size());
}

// The pointer holds only until the next Open, which may move the vector's elements.
const ResourceScript* ResourceScriptTable::Find(int16_t handle) const {
  if (handle < 1 || static_cast<size_t>(handle) > scripts_.size()) return nullptr;
  return &scripts_[static_cast<size_t>(handle) - 1];
}

}  // namespace qm
