// The error numbers of the file system's failures.
#pragma once

namespace qm {

// The error number for the failure `error` (an errno value) of the file
// system.  A missing file to read is decided where the name is resolved
// (kFileNotFound); a missing entry anywhere else is a missing directory.
int FileErrorNumber(int error);

// Raises the error number of `error`, with `error` as its cause.
[[noreturn]] void RaiseFileError(int error);

}  // namespace qm
