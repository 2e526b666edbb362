// Extended attributes carried to a replacement.

#include "files/attributes.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "core/errors.h"
#include "files/fileerrors.h"
#include "files/filesystem.h"

namespace qm {

namespace {

// The stored form of an access control list: a 4-byte version, then
// entries of a 2-byte tag, 2-byte permissions and a 4-byte id, all in the
// machine's byte order.
constexpr uint32_t kListVersion = 2;
constexpr size_t kHeaderSize = 4;
constexpr size_t kEntrySize = 8;
constexpr uint16_t kOwningGroupTag = 0x04;
constexpr uint16_t kOthersTag = 0x20;

uint16_t Read16(const std::string& bytes, size_t at) {
  uint16_t value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

// Whether the system refuses `attribute` to this caller, or the file system
// keeps none of its kind: the attribute is then left out.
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
  if (list.size() < kHeaderSize || (list.size() - kHeaderSize) % kEntrySize != 0) return list;
  uint32_t version;
  std::memcpy(&version, list.data(), sizeof version);
  if (version != kListVersion) return list;
  size_t group_at = 0;
  uint16_t others = 0;
  bool have_group = false;
  for (size_t at = kHeaderSize; at < list.size(); at += kEntrySize) {
    const uint16_t tag = Read16(list, at);
    if (tag == kOwningGroupTag) {
      group_at = at;
      have_group = true;
    }
    if (tag == kOthersTag) others = Read16(list, at + 2);
  }
  if (!have_group) return list;
  const auto narrowed = static_cast<uint16_t>(Read16(list, group_at + 2) & others);
  std::memcpy(list.data() + group_at + 2, &narrowed, sizeof narrowed);
  return list;
}

void CarryAttributes(int from, int to, bool group_kept) {
  std::string names;
  if (!fs::ListAttributes(from, names)) {
    // A file system that keeps no attributes has none to carry.
    if (errno != ENOTSUP) RaiseFileError(errno);
    names.clear();
  }
  bool carried_list = false;
  ForEachName(names, [&](const std::string& name) {
    std::string value;
    if (!fs::GetAttribute(from, name, value)) {
      if (errno == ENODATA) return;  // gone meanwhile
      RaiseFileError(errno);
    }
    const bool is_list = name == kAccessListAttribute;
    if (is_list && !group_kept) value = NarrowOwningGroup(std::move(value));
    if (fs::SetAttribute(to, name, value) == 0) {
      carried_list = carried_list || is_list;
      return;
    }
    if (is_list) RaiseError(kAccessDenied);
    if (!RefusedToCaller(errno)) RaiseFileError(errno);
  });
  if (!carried_list && fs::RemoveAttribute(to, std::string(kAccessListAttribute)) != 0 &&
      errno != ENODATA && errno != ENOTSUP) {
    RaiseFileError(errno);
  }
}

}  // namespace qm
