// The extended attributes of a file carried to the file that replaces it,
// its access control list among them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

// The name of the extended attribute that holds a file's access control
// list.
inline constexpr std::string_view kAccessListAttribute = "system.posix_acl_access";

// The extended attributes of a file, names and values, read whole.
using Attributes = std::vector<std::pair<std::string, std::string>>;

// The extended attributes of the file open as `fd` (any descriptor, O_PATH
// too); none on a file system that keeps none.  Raises the file system's
// errors.
Attributes ReadAttributes(int fd);

// Gives the file open as `to` the attributes `attributes` that the caller
// may set: each is tried, and one that the system refuses to the caller (a
// security or trusted attribute without the right to set it) is left out.
// The access control list must be carried: kAccessDenied when it cannot be,
// so that no deny entry is lost.  When the owning group could not be kept
// (`group_kept` false), the list's entry for the owning group gets no more
// than its entry for others, as the group bits of the mode do.  A list that
// `to` took from its folder's default where `attributes` has none is
// removed, so that the replacement gives no access the replaced file did
// not.  The permission bits and the owner must be set first: the list then
// sets the bits it holds.
void GiveAttributes(const Attributes& attributes, int to, bool group_kept);

// The access control list `list` (the value of kAccessListAttribute) with
// the permissions of its owning group's entry narrowed to those of its
// entry for others.  A value that is not such a list is returned as it is.
std::string NarrowOwningGroup(std::string list);

}  // namespace qm
