#include "bridge/resourcefiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "bridge/filenames.h"

// Set by the build: the installed data folder, the same folder relative to
// the installed program's folder (so that an installation moved to another
// prefix still finds its scripts), and the source tree's resources.
#ifndef QM_DATA_DIR
#define QM_DATA_DIR ""
#endif
#ifndef QM_DATA_FROM_BIN
#define QM_DATA_FROM_BIN ""
#endif
#ifndef QM_SOURCE_RESOURCES
#define QM_SOURCE_RESOURCES ""
#endif

namespace qm {

std::vector<std::string> ResourceSearchPath() {
  namespace fs = std::filesystem;
  std::vector<std::string> folders = {"."};
  auto add = [&folders](const std::string& folder) {
    if (folder.empty()) return;
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(folder);
    }
  };
  std::string from_bin = QM_DATA_FROM_BIN;
  if (!from_bin.empty()) {
    std::error_code ec;
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) add((program.parent_path() / from_bin).lexically_normal().string());
  }
  add(QM_DATA_DIR);
  add(QM_SOURCE_RESOURCES);
  return folders;
}

std::string FindResourceScript(std::string_view name, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    std::string path = FindFileNoCase(folder, name);
    if (!path.empty()) return path;
  }
  return "";
}

}  // namespace qm
