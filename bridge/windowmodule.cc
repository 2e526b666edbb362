#include "bridge/windowmodule.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bridge/buildtree.h"
#include "bridge/refusedbridge.h"
#include "bridge/windowbridge.h"
#include "core/paths.h"
#include "files/console.h"

// Set by the build: the module's folder relative to the installed program's.
#ifndef QM_WINDOW_MODULE_FROM_BIN
#define QM_WINDOW_MODULE_FROM_BIN ""
#endif

namespace qm {

namespace {

constexpr const char* kModuleName = "quillmere-window.so";

// The installed module beside the program, then, for a run from the build
// tree only, the built one.
std::vector<std::string> ModuleCandidates() {
  std::vector<std::string> candidates;
  const std::string program_folder = ProgramFolder();
  if (!program_folder.empty() && *QM_WINDOW_MODULE_FROM_BIN != '\0') {
    candidates.push_back(
        NormalPath(program_folder, JoinPath(QM_WINDOW_MODULE_FROM_BIN, kModuleName)));
  }
  std::string built = BuildTreeOfProgram().module;
  if (!built.empty()) candidates.push_back(std::move(built));
  return candidates;
}

using OpenFunction = Bridge* (*)(const char*, size_t, int16_t, ConsoleWatch);

}  // namespace

std::unique_ptr<Bridge> LoadWindowBridge(std::string_view name, int16_t mode, ErrorStream errors) {
  std::string failure = "not found";
  for (const std::string& path : ModuleCandidates()) {
    if (!std::filesystem::exists(path)) continue;
    // The module stays loaded for the rest of the run.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      failure = dlerror();
      continue;
    }
    auto open = reinterpret_cast<OpenFunction>(dlsym(module, kWindowModuleEntry));
    if (open == nullptr) {
      failure = path + ": no " + kWindowModuleEntry;
      continue;
    }
    return std::unique_ptr<Bridge>(open(name.data(), name.size(), mode, &console::SetObserver));
  }
  return RefuseConnection(errors, "quillmere: cannot load the window counterpart (" + failure +
                                      "); set QLM_SCRIPT to run a script");
}

}  // namespace qm
