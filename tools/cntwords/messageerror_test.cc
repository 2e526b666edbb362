// The words of a failure's line: the file's name, the line when a line
// failed, and the reason, in the system's words or the writer's.

#include "tools/cntwords/messageerror.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "core/errors.h"

namespace qm::words {
namespace {

TEST(MessageErrorTest, AboutAFile) {
  const struct Case {
    const char* name;
    MessageError error;
    const char* about;
  } cases[] = {
      {"missing", SystemCallError(ENOENT), "missing: No such file or directory"},
      {"P.TSV", MessageError("no tab between word and count", 2),
       "P.TSV:2: no tab between word and count"},
      {"none/OUT.CNT", WriterError(kPathNotFound), "none/OUT.CNT: No such directory"},
      {"OUT.CNT", WriterError(kDiskFull),
       "OUT.CNT: No space left on device, or the file is too large"},
      {"OUT.CNT", WriterError(kAccessDenied),
       "OUT.CNT: Permission denied, or not a file that can be replaced"},
      {"OUT.CNT", WriterError(kFileAlreadyOpen),
       "OUT.CNT: Permission denied, or not a file that can be replaced"},
      // With the system's reason behind the number, its words.
      {"old", WriterError(kAccessDenied, EISDIR), "old: Is a directory"},
      {"/proc/x.cnt", WriterError(kPathNotFound, ENOENT), "/proc/x.cnt: No such file or directory"},
      {"OUT.CNT", WriterError(kWriteProtected, EROFS), "OUT.CNT: Read-only file system"},
      {"OUT.CNT", WriterError(kDiskFull, EFBIG), "OUT.CNT: File too large"},
  };
  for (const Case& c : cases) EXPECT_EQ(AboutFile(c.name, c.error), c.about);
}

}  // namespace
}  // namespace qm::words
