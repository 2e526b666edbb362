// The error numbers of the file system's failures.

#include "files/fileerrors.h"

#include <cerrno>

#include "core/errors.h"

namespace qm {

int FileErrorNumber(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return kPathNotFound;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return kWriteProtected;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      return kDiskFull;
    case ENAMETOOLONG:
      return kBadFileName;
    case EIO:
      return kDeviceIOError;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case ENODEV:
    case ENXIO:
      return kDeviceUnavailable;
    default:  // EACCES, EPERM, EISDIR and every failure without a number of its own
      return kAccessDenied;
  }
}

void RaiseFileError(int error) {
  RaiseError(FileErrorNumber(error), error);
}

}  // namespace qm
