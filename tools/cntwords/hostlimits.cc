/*
 * Finds how many processors and how much memory the process may use: the least of what the system
 * reports and what its control groups allow. The groups are read from proc, turned into candidate
 * folders of the v2 and v1 hierarchies, and followed upwards to the mount, with a visitor reading
 * the limit files at each level. A file that is missing or holds no positive number sets no limit,
 * so folders can be tried without checking that they exist. `root` is put before the file paths as
 * it is and so must end in a slash; affinity and physical memory do not depend on it.
 */
#include "tools/cntwords/hostlimits.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace qm::words {

namespace {

// The first line of a small file; "" when it cannot be read.
std::string FirstLine(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  // When the file did not open, this fails and leaves the line empty, which the parsing below
  // takes as no value.
  std::getline(file, line);
  return line;
}

// The whole text has to be one decimal number, apart from blanks or newlines at its end. "max",
// "12x", an empty text and a value beyond 64 bits all give nothing.
std::optional<int64_t> Number(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  int64_t n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
  return n;
}

// The control groups of the process: for each line of /proc/self/cgroup
// ("ID:CONTROLLERS:PATH"), its controllers and its path.
struct Group {
  std::string controllers;  // "" for cgroup v2
  std::string path;
};

std::vector<Group> GroupsOf(const std::string& root) {
  std::ifstream file(root + "proc/self/cgroup");
  std::vector<Group> groups;
  for (std::string line; std::getline(file, line);) {
    // Just the first two colons part the line, so a path may hold colons itself. "0::/user/app"
    // gives no controllers, the mark of v2, and the path "/user/app".
    const size_t first = line.find(':');
    const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    groups.push_back({line.substr(first + 1, second - first - 1), line.substr(second + 1)});
  }
  return groups;
}

// Compares whole names of the comma-separated list, so "cpu" is found in "cpu,cpuacct" but not in
// "cpuset".
bool HasController(const std::string& controllers, std::string_view name) {
  std::stringstream list(controllers);
  for (std::string controller; std::getline(list, controller, ',');) {
    if (controller == name) return true;
  }
  return false;
}

// Calls visit(folder) for the group's folder under `mount` and each folder
// above it up to `mount`: a limit anywhere on the way holds.
template <typename Visit>
void ForEachLevel(const std::string& mount, std::string path, Visit visit) {
  // For "/a/b" this visits mount/a/b, mount/a and mount itself, then stops at the empty path. A
  // path of "/" is the mount already and is visited once.
  for (;;) {
    visit(mount + path);
    if (path.empty() || path == "/") return;
    const size_t slash = path.rfind('/');
    path = slash == std::string::npos || slash == 0 ? "" : path.substr(0, slash);
  }
}

// The folders where `controller`'s files lie for the process: under the
// v2 hierarchy, and under the v1 hierarchy that holds the controller.
template <typename Visit>
void ForEachGroupFolder(const std::string& root, std::string_view controller, Visit visit) {
  const std::string cgroup = root + "sys/fs/cgroup";
  for (const Group& group : GroupsOf(root)) {
    if (group.controllers.empty()) {
      // The v2 hierarchy may be mounted at the top or, beside v1, in "unified"; both are tried,
      // and the one that is not there yields no limits.
      ForEachLevel(cgroup, group.path, [&](const std::string& folder) { visit(folder, true); });
      ForEachLevel(cgroup + "/unified", group.path,
                   [&](const std::string& folder) { visit(folder, true); });
    } else if (HasController(group.controllers, controller)) {
      // A v1 mount may be named for the one controller or for the joint list, as in "cpu,cpuacct".
      // Where both names are the same the folders are visited twice, which changes nothing for
      // visitors that take a minimum.
      for (const std::string& mount :
           {cgroup + "/" + std::string(controller), cgroup + "/" + group.controllers}) {
        ForEachLevel(mount, group.path, [&](const std::string& folder) { visit(folder, false); });
      }
    }
  }
}

int AffinityProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  // Reached when the affinity mask cannot be read, for instance on a machine with more processors
  // than cpu_set_t has room for. The library may answer 0 for unknown, which becomes 1.
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

}  // namespace

std::optional<double> QuotaProcessors(std::string_view quota, std::string_view period) {
  const std::optional<int64_t> q = Number(quota);
  const std::optional<int64_t> p = Number(period);
  // A v1 quota of -1 stands for no limit and ends here, as does the "max" of v2, which is no
  // number. Refusing a period of 0 also keeps the division sound.
  if (!q || !p || *q <= 0 || *p <= 0) return {};
  return static_cast<double>(*q) / static_cast<double>(*p);
}

std::optional<uint64_t> MemoryLimit(std::string_view text) {
  const std::optional<int64_t> n = Number(text);
  // cgroup v1 says "no limit" with the largest multiple of the page size.
  if (!n || *n <= 0 || *n >= (int64_t{1} << 62)) return {};
  return static_cast<uint64_t>(*n);
}

int ProcessorsAvailable(const std::string& root) {
  // Kept as a fraction, so that quotas such as 1.5 and 1.2 are compared before rounding.
  double allowed = AffinityProcessors();
  ForEachGroupFolder(root, "cpu", [&](const std::string& folder, bool v2) {
    std::optional<double> quota;
    if (v2) {
      const std::string line = FirstLine(folder + "/cpu.max");
      const size_t blank = line.find(' ');
      // cpu.max holds quota and period on one line: "150000 100000" gives 1.5 processors. An empty
      // line has no blank and leaves the quota unset.
      if (blank != std::string::npos) {
        quota = QuotaProcessors(std::string_view(line).substr(0, blank),
                                std::string_view(line).substr(blank + 1));
      }
    } else {
      quota = QuotaProcessors(FirstLine(folder + "/cpu.cfs_quota_us"),
                              FirstLine(folder + "/cpu.cfs_period_us"));
    }
    if (quota) allowed = std::min(allowed, *quota);
  });
  // Rounds up, so 1.5 processors count as 2 and a quota of 0.5 as 1.
  return std::max(1, static_cast<int>(std::ceil(allowed)));
}

uint64_t MemoryAvailable(const std::string& root) {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  // 0 stands for an unknown size, as sysconf may fail with -1. The first group limit found then
  // replaces it; if there is none either, the caller gets 0.
  uint64_t memory = pages > 0 && page_size > 0
                        ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size)
                        : 0;
  ForEachGroupFolder(root, "memory", [&](const std::string& folder, bool v2) {
    const std::optional<uint64_t> limit =
        MemoryLimit(FirstLine(folder + (v2 ? "/memory.max" : "/memory.limit_in_bytes")));
    if (limit && (memory == 0 || *limit < memory)) memory = *limit;
  });
  return memory;
}

}  // namespace qm::words
