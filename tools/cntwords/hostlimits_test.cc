// The processors and memory of the host: a control group's CPU quota and
// memory limit, in cgroup v2 and v1, read from a copy of /proc and /sys.

#include "tools/cntwords/hostlimits.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testing/testing.h"

namespace qm::words {
namespace {

// The parsers take the text of the files directly, so these cases need no fake root.
TEST(HostLimitsTest, QuotasAndLimits) {
  // 150000 / 100000 is 1.5: the fraction is kept here, and rounding up is left to
  // ProcessorsAvailable.
  EXPECT_EQ(QuotaProcessors("150000", "100000"), 1.5);
  EXPECT_EQ(QuotaProcessors("-1", "100000"), std::nullopt);  // cgroup v1: none
  EXPECT_EQ(QuotaProcessors("max", "100000"), std::nullopt);
  // A period of zero must be turned away before the division.
  EXPECT_EQ(QuotaProcessors("100000", "0"), std::nullopt);
  // 512 MiB, with the newline that ends the kernel's files, which the parser has to accept.
  EXPECT_EQ(MemoryLimit("536870912\n"), 536870912u);
  EXPECT_EQ(MemoryLimit("max"), std::nullopt);
  // This is 2^63 - 4096, the largest multiple of a 4 KiB page below 2^63.
  EXPECT_EQ(MemoryLimit("9223372036854771712"), std::nullopt);  // cgroup v1: none
  EXPECT_EQ(MemoryLimit(""), std::nullopt);
}

// A root holding `cgroup` as /proc/self/cgroup and `files` under it.
class FakeRoot : public testing::ScratchFolder {
 public:
  FakeRoot(const std::string& cgroup,
           const std::vector<std::pair<std::string, std::string>>& files) {
    Put("proc/self/cgroup", cgroup);
    for (const auto& [name, text] : files) Put(name, text);
  }
  std::string root() const { return path() + "/"; }

 private:
  // Creates the missing parents first, since a case names files several folders deep.
  void Put(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    testing::WriteFile(Path(name), text);
  }
};

TEST(HostLimitsTest, TheControlGroupBoundsProcessorsAndMemory) {
  // A root that does not exist holds no control group, so this call and the one for processors
  // give the host's own figures, against which the cases are measured.
  const uint64_t physical = MemoryAvailable("/nonexistent/");
  ASSERT_GT(physical, uint64_t{64} << 20);
  const int processors = ProcessorsAvailable("/nonexistent/");
  ASSERT_GE(processors, 1);
  struct Case {
    const char* name;
    std::string cgroup;
    std::vector<std::pair<std::string, std::string>> files;
    int processors;   // -1: those of the affinity mask
    uint64_t memory;  // 0: the physical memory
  } cases[] = {
      {"v2, limits on the group itself",
       "0::/job\n",
       {{"sys/fs/cgroup/job/cpu.max", "150000 100000\n"},
        {"sys/fs/cgroup/job/memory.max", "268435456\n"}},
       2,
       268435456},
      {"v2, a limit on a parent",
       "0::/a/b\n",
       {{"sys/fs/cgroup/a/b/cpu.max", "max 100000\n"},
        {"sys/fs/cgroup/a/memory.max", "134217728\n"},
        {"sys/fs/cgroup/a/b/memory.max", "max\n"}},
       -1,
       134217728},
      {"v1",
       "12:memory:/docker/x\n4:cpu,cpuacct:/docker/x\n",
       {{"sys/fs/cgroup/cpu,cpuacct/docker/x/cpu.cfs_quota_us", "100000\n"},
        {"sys/fs/cgroup/cpu,cpuacct/docker/x/cpu.cfs_period_us", "100000\n"},
        {"sys/fs/cgroup/memory/docker/x/memory.limit_in_bytes", "9223372036854771712\n"}},
       1,
       0},
      {"no limits anywhere", "0::/\n", {}, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FakeRoot root(c.cgroup, c.files);
    // The quota of 1.5 in the first case rounds up to 2, but a host with one processor still gives
    // 1, hence the smaller of the two.
    EXPECT_EQ(ProcessorsAvailable(root.root()),
              c.processors < 0 ? processors : std::min(c.processors, processors));
    // In the second case the group itself says "max", and the 128 MiB of its parent must still
    // apply.
    EXPECT_EQ(MemoryAvailable(root.root()), c.memory == 0 ? physical : c.memory);
  }
}

}  // namespace
}  // namespace qm::words
