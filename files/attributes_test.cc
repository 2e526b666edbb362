/*
 * Builds access control lists in their stored form, passes them through NarrowOwningGroup and
 * compares whole strings, so that a change to any entry but the owning group's fails too.
 */
#include "files/attributes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qm {
namespace {

// An access control list in its stored form, of entries {tag, permissions}.
std::string List(const std::vector<std::pair<uint16_t, uint16_t>>& entries) {
  // NarrowOwningGroup returns a list of any other version untouched, so the narrowing cases need 2
  // here.
  const uint32_t version = 2;
  std::string list(reinterpret_cast<const char*>(&version), sizeof version);
  for (const auto& [tag, permissions] : entries) {
    const uint32_t id = tag == 0x02 ? 4242 : 0xFFFFFFFF;
    // Two, two and four bytes, appended without padding, make one 8-byte entry.
    list.append(reinterpret_cast<const char*>(&tag), sizeof tag);
    list.append(reinterpret_cast<const char*>(&permissions), sizeof permissions);
    list.append(reinterpret_cast<const char*>(&id), sizeof id);
  }
  return list;
}

constexpr uint16_t kOwner = 0x01, kUser = 0x02, kGroup = 0x04, kMask = 0x10, kOthers = 0x20;

TEST(NarrowOwningGroupTest, TheOwningGroupGetsNoMoreThanOthers) {
  // Permissions are combined bit by bit: 5 & 4 gives 4, and 6 & 0 gives 0. "abc" is shorter than
  // the four-byte version, so it comes back as it is.
  const struct {
    const char* what;
    std::string list;
    std::string narrowed;
  } cases[] = {
      {"group r-x, others r--", List({{kOwner, 6}, {kGroup, 5}, {kOthers, 4}}),
       List({{kOwner, 6}, {kGroup, 4}, {kOthers, 4}})},
      {"named entries and the mask stay",
       List({{kOwner, 6}, {kUser, 7}, {kGroup, 6}, {kMask, 7}, {kOthers, 0}}),
       List({{kOwner, 6}, {kUser, 7}, {kGroup, 0}, {kMask, 7}, {kOthers, 0}})},
      {"no entry for the owning group", List({{kOwner, 6}, {kOthers, 4}}),
       List({{kOwner, 6}, {kOthers, 4}})},
      {"not a list", "abc", "abc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NarrowOwningGroup(c.list), c.narrowed) << c.what;
  }
}

}  // namespace
}  // namespace qm
