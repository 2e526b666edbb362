// What the host gives the process: processors and memory, as its affinity
// mask, its control group's CPU quota and memory limit (cgroup v2 and v1),
// and the physical memory say.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm::words {

// The processors of the affinity mask, no more than the CPU quota of the
// control group allows (rounded up), at least 1.  `root` is where the file
// system's root lies ("/", or a copy of its /proc and /sys for tests).
int ProcessorsAvailable(const std::string& root = "/");

// The physical memory, or the control group's memory limit when that is
// smaller; 0 when neither is known.
uint64_t MemoryAvailable(const std::string& root = "/");

// The processors a quota allows: "QUOTA PERIOD" (cpu.max) or the two numbers
// of cgroup v1 (cpu.cfs_quota_us, -1 for none, and cpu.cfs_period_us);
// none for "max", for no quota, or for what is no quota.
std::optional<double> QuotaProcessors(std::string_view quota, std::string_view period);
// The limit of memory.max or memory.limit_in_bytes; none for "max", for a
// limit past any memory, or for what is no limit.
std::optional<uint64_t> MemoryLimit(std::string_view text);

}  // namespace qm::words
