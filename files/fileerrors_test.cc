/*
 * Checks a table of errno values against FileErrorNumber and against the error that RaiseFileError
 * throws.
 */
#include "files/fileerrors.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "core/errors.h"

namespace qm {
namespace {

TEST(FileErrorsTest, EachFailureHasItsNumber) {
  // The last five rows, EACCES to EINVAL, have no case in the switch and so test its default.
  const struct {
    int error;
    int number;
  } cases[] = {
      {ENOENT, kPathNotFound},      {ENOTDIR, kPathNotFound},    {EROFS, kWriteProtected},
      {ETXTBSY, kWriteProtected},   {EBUSY, kWriteProtected},    {ENOSPC, kDiskFull},
      {EDQUOT, kDiskFull},          {EFBIG, kDiskFull},          {ENAMETOOLONG, kBadFileName},
      {EIO, kDeviceIOError},        {EMFILE, kTooManyFiles},     {ENFILE, kTooManyFiles},
      {ENODEV, kDeviceUnavailable}, {ENXIO, kDeviceUnavailable}, {EACCES, kAccessDenied},
      {EPERM, kAccessDenied},       {EISDIR, kAccessDenied},     {ELOOP, kAccessDenied},
      {EINVAL, kAccessDenied},
  };
  for (const auto& c : cases) {
    // The rows share the same checks, so a failure needs the errno value to tell which row it was.
    SCOPED_TRACE(c.error);
    EXPECT_EQ(FileErrorNumber(c.error), c.number);
    try {
      RaiseFileError(c.error);
      ADD_FAILURE() << "nothing raised";
    } catch (const NumberedError& error) {
      EXPECT_EQ(error.number(), c.number);
    }
  }
}

}  // namespace
}  // namespace qm
