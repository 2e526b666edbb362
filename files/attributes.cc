// Extended attributes carried to a replacement.

#include "files/attributes.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "files/fileerrors.h"
#include "files/filesystem.h"

namespace qm {

namespace {

// The stored form of an access control list: a 4-byte version (2), then
// its entries, in the machine's byte order.
struct ListEntry {
  uint16_t tag;  // 0x04 the owning group, 0x20 others, ...
  uint16_t permissions;
  uint32_t id;
};
static_assert(sizeof(ListEntry) == 8);

// Whether the failure `error` to set an attribute is the system refusing it
// to this caller, or a file system that keeps none of its kind: the
// attribute is then left out.
bool RefusedToCaller(int error) {
  return error == EPERM || error == EACCES || error == ENOTSUP || error == EINVAL;
}

// The names in a list of NUL-ended names.
template <typename Visit>
void ForEachName(const std::string& names, Visit visit) {
  size_t start = 0;
  while (start < names.size()) {
    const size_t end = names.find('\0', start);
    visit(names.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

}  // namespace

std::string NarrowOwningGroup(std::string list) {
  constexpr uint32_t kVersion = 2;
  constexpr uint16_t kOwningGroup = 0x04, kOthers = 0x20;
  uint32_t version = 0;
  if (list.size() < sizeof version || (list.size() - sizeof version) % sizeof(ListEntry) != 0) {
    return list;
  }
  std::memcpy(&version, list.data(), sizeof version);
  if (version != kVersion) return list;
  std::vector<ListEntry> entries((list.size() - sizeof version) / sizeof(ListEntry));
  std::memcpy(entries.data(), list.data() + sizeof version, entries.size() * sizeof(ListEntry));
  uint16_t others = 0;
  for (const ListEntry& entry : entries) {
    if (entry.tag == kOthers) others = entry.permissions;
  }
  for (ListEntry& entry : entries) {
    if (entry.tag == kOwningGroup) entry.permissions &= others;
  }
  std::memcpy(list.data() + sizeof version, entries.data(), entries.size() * sizeof(ListEntry));
  return list;
}

Attributes ReadAttributes(int fd) {
  std::string names;
  if (!fs::ListAttributes(fd, names)) {
    // A file system that keeps no attributes has none to carry.
    if (errno == ENOTSUP) return {};
    RaiseFileError(errno);
  }
  Attributes attributes;
  ForEachName(names, [&](const std::string& name) {
    std::string value;
    if (fs::GetAttribute(fd, name, value)) {
      attributes.emplace_back(name, std::move(value));
    } else if (errno != ENODATA) {  // gone meanwhile
      RaiseFileError(errno);
    }
  });
  return attributes;
}

void GiveAttributes(const Attributes& attributes, int to, bool group_kept) {
  bool carried_list = false;
  for (const auto& [name, value] : attributes) {
    const bool is_list = name == kAccessListAttribute;
    const std::string given = is_list && !group_kept ? NarrowOwningGroup(value) : value;
    if (fs::SetAttribute(to, name, given) == 0) {
      carried_list = carried_list || is_list;
      continue;
    }
    if (is_list) RaiseError(kAccessDenied);
    if (!RefusedToCaller(errno)) RaiseFileError(errno);
  }
  if (!carried_list && fs::RemoveAttribute(to, std::string(kAccessListAttribute)) != 0 &&
      errno != ENODATA && errno != ENOTSUP) {
    RaiseFileError(errno);
  }
}

}  // namespace qm
