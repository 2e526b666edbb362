#include "bridge/windowmodule.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bridge/refusedbridge.h"
#include "bridge/windowbridge.h"
#include "text/console.h"

// Set by the build: the module's folder relative to the installed program's,
// and the module of the build tree.
#ifndef QM_WINDOW_MODULE_FROM_BIN
#define QM_WINDOW_MODULE_FROM_BIN ""
#endif
#ifndef QM_WINDOW_MODULE_BUILT
#define QM_WINDOW_MODULE_BUILT ""
#endif

namespace qm {

namespace {

constexpr const char* kModuleName = "quillmere-window.so";

std::vector<std::string> ModuleCandidates() {
  namespace fs = std::filesystem;
  std::vector<std::string> candidates;
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && *QM_WINDOW_MODULE_FROM_BIN != '\0') {
    candidates.push_back(
        (program.parent_path() / QM_WINDOW_MODULE_FROM_BIN / kModuleName).lexically_normal());
  }
  if (*QM_WINDOW_MODULE_BUILT != '\0') candidates.emplace_back(QM_WINDOW_MODULE_BUILT);
  return candidates;
}

using OpenFunction = Bridge* (*)(const char*, size_t, int16_t, ConsoleWatch);

}  // namespace

std::unique_ptr<Bridge> LoadWindowBridge(std::string_view name, int16_t mode,
                                         std::ostream& errors) {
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
