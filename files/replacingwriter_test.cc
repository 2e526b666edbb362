#include "files/replacingwriter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/errors.h"
#include "files/filesystem.h"
#include "files/linefiles.h"
#include "testing/filefolder.h"

namespace qm {
namespace {

// Files written through the numbered line files and replaced whole.
class ReplacingWriterTest : public FileFolderTest {};

// The error number that `action` raises and the errno value behind it.
struct Failure {
  int number = 0;
  int cause = 0;
};
Failure FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const NumberedError& error) {
    return {error.number(), error.cause()};
  }
  return {};
}

// The same where the file system has no unnamed files, and the new content
// is written under a hidden name beside its target.
class ReplacingWriterModesTest : public FileFolderTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { testing::RefuseUnnamedFiles(!GetParam()); }
  void TearDown() override {
    testing::RefuseUnnamedFiles(false);
    FileFolderTest::TearDown();
  }
};

INSTANTIATE_TEST_SUITE_P(Temporaries, ReplacingWriterModesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& mode) {
                           return mode.param ? "Unnamed" : "Hidden";
                         });

TEST_F(ReplacingWriterTest, WritingReplacesTheFileThatMatchesWithoutRegardToCase) {
  std::filesystem::create_directory(Path("Sub"));
  WriteBytes("Out.Cnt", "old content that is longer\r\n");
  WriteText("OUT.CNT", "new\r\n");
  WriteText("sub\\New.CNT", "created\r\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"Out.Cnt", "Sub"}));
  EXPECT_EQ(ReadBytes("Out.Cnt"), "new\r\n");
  EXPECT_EQ(Entries("Sub"), std::vector<std::string>{"New.CNT"});
  EXPECT_EQ(ReadBytes("Sub/New.CNT"), "created\r\n");
}

TEST_F(ReplacingWriterTest, ReplacementKeepsPermissionsAndLinks) {
  WriteBytes("real.cnt", "old");
  chmod(Path("real.cnt").c_str(), 0640);
  std::filesystem::create_symlink("real.cnt", Path("link.cnt"));
  WriteText("LINK.CNT", "new");
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.cnt")));
  EXPECT_EQ(ReadBytes("real.cnt"), "new");
  struct stat status;
  ASSERT_EQ(stat(Path("real.cnt").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"link.cnt", "real.cnt"}));
}

// A user who may not give the new file the old one's group (no member of
// it) replaces the file with one of the user's own group, which then gets
// no more access than everyone else had.
TEST_F(ReplacingWriterTest, ANewGroupGainsNoAccess) {
  if (geteuid() != 0) GTEST_SKIP() << "acting as another user needs the superuser";
  constexpr uid_t kUser = 4242;
  constexpr gid_t kOldGroup = 4343, kUsersGroup = 4545;
  const struct {
    mode_t before, after;
  } cases[] = {{0660, 0600}, {0664, 0644}, {0646, 0646}, {0600, 0600}};
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    WriteBytes("w.cnt", "old");
    ASSERT_EQ(chown(Path("w.cnt").c_str(), kUser, kOldGroup), 0);
    ASSERT_EQ(chmod(Path("w.cnt").c_str(), c.before), 0);
    ASSERT_EQ(setegid(kUsersGroup), 0);
    ASSERT_EQ(seteuid(kUser), 0);
    const int number = ErrorOf([&] { WriteText("w.cnt", "new"); });
    ASSERT_EQ(seteuid(0), 0);
    ASSERT_EQ(setegid(0), 0);
    EXPECT_EQ(number, 0);
    struct stat status;
    ASSERT_EQ(stat(Path("w.cnt").c_str(), &status), 0);
    EXPECT_EQ(ReadBytes("w.cnt"), "new");
    EXPECT_EQ(status.st_uid, kUser);
    EXPECT_EQ(status.st_gid, kUsersGroup);
    EXPECT_EQ(status.st_mode & 07777, c.after);
  }
}

TEST_F(ReplacingWriterTest, DevicesAreWrittenInPlace) {
  OpenFile(1, "/dev/null", FileMode::Writing);
  PrintText(1, "discarded");
  CloseFile(1);
  struct stat status;
  ASSERT_EQ(stat("/dev/null", &status), 0);
  EXPECT_TRUE(S_ISCHR(status.st_mode));
}

// A link of /proc/self/fd to a pipe (what /dev/stdout is in a pipeline)
// reaches it by no path ("pipe:[1234]"): the pipe itself is written, and no
// file made in /proc/self/fd.
TEST_F(ReplacingWriterTest, APipeIsWrittenThroughItsLinkInProc) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string link = "/proc/self/fd/" + std::to_string(ends[1]);
  OpenFile(1, link, FileMode::Writing);
  PrintText(1, "through");
  CloseFile(1);
  close(ends[1]);
  char got[16] = {};
  EXPECT_EQ(read(ends[0], got, sizeof got), 7);
  EXPECT_STREQ(got, "through");
  close(ends[0]);
}

// What a write is refused for carries the system's reason with its number.
TEST_F(ReplacingWriterTest, ARefusedTargetSaysWhy) {
  std::filesystem::create_directory(Path("folder"));
  std::filesystem::create_symlink("folder", Path("link"));
  for (const char* name : {"folder", "link"}) {
    SCOPED_TRACE(name);
    const Failure failure = FailureOf([&] { OpenFile(1, Path(name), FileMode::Writing); });
    EXPECT_EQ(failure.number, kAccessDenied);
    EXPECT_EQ(failure.cause, EISDIR);
  }
}

TEST_F(ReplacingWriterTest, TargetKeepsItsContentUntilTheClose) {
  WriteBytes("out.cnt", "old");
  OpenFile(1, Path("out.cnt"), FileMode::Writing);
  PrintText(1, "new");
  EXPECT_EQ(ReadBytes("out.cnt"), "old");
  CloseFile(1);
  EXPECT_EQ(ReadBytes("out.cnt"), "new");
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.cnt"});
}

// Every file-system call of an open, a write and a close is made to fail in
// turn: each failure raises its number, and the target keeps its old content
// with no temporary left beside it, but for the last two calls, the
// folder's synchronisation once the new file is in place, whose failure is
// still reported.  A folder that may not be read is written to all the
// same, unsynchronised.
TEST_P(ReplacingWriterModesTest, FailingCallsLeaveTheTargetAsItWas) {
  const std::string content(150 * 1024, 'c');  // more than one buffer
  const auto write_all = [&] {
    OpenFile(1, Path("out.cnt"), FileMode::Writing);
    PrintText(1, content);
    PrintText(1, content);
    EndPrintLine(1);
    CloseFile(1);
  };
  const struct {
    int error;
    int number;
  } cases[] = {{ENOSPC, kDiskFull},     {EFBIG, kDiskFull},       {EIO, kDeviceIOError},
               {EACCES, kAccessDenied}, {EROFS, kWriteProtected}, {EMFILE, kTooManyFiles}};
  for (const auto& c : cases) {
    WriteBytes("out.cnt", "old");
    testing::FailFileSystemCall(0, 0);
    write_all();
    const int calls = testing::FileSystemCallCount();
    ASSERT_GT(calls, 5);
    for (int k = 1; k <= calls; ++k) {
      SCOPED_TRACE("errno " + std::to_string(c.error) + " at call " + std::to_string(k));
      WriteBytes("out.cnt", "old");
      testing::FailFileSystemCall(k, c.error);
      if (k == calls - 1 && c.error == EACCES) {
        EXPECT_EQ(ErrorOf(write_all), 0);
        EXPECT_EQ(ReadBytes("out.cnt"), content + content + "\r\n");
        continue;
      }
      const Failure failure = FailureOf(write_all);
      EXPECT_EQ(failure.number, c.number);
      EXPECT_EQ(failure.cause, c.error);  // so that a report can name the reason
      // A failed writer stays open until closed; its close repeats the error.
      const int at_close = ErrorOf([] { CloseFile(1); });
      EXPECT_TRUE(at_close == 0 || at_close == c.number) << at_close;
      testing::FailFileSystemCall(0, 0);
      EXPECT_EQ(ReadBytes("out.cnt"), k < calls - 1 ? "old" : content + content + "\r\n");
      EXPECT_EQ(Entries(), std::vector<std::string>{"out.cnt"});
    }
    testing::FailFileSystemCall(calls + 1, c.error);
    write_all();
    EXPECT_EQ(ReadBytes("out.cnt"), content + content + "\r\n");
  }
}

// A real full disk: the file size limit stops the writes of a child process.
TEST_F(ReplacingWriterTest, FullDiskLeavesNoPartialFile) {
  WriteBytes("out.cnt", "old");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{16 * 1024, 16 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    const int number = ErrorOf([&] {
      OpenFile(1, Path("out.cnt"), FileMode::Writing);
      for (int i = 0; i < 10000; ++i) {
        PrintText(1, "A LINE OF THE NEW CONTENT");
        EndPrintLine(1);
      }
      CloseFile(1);
    });
    _exit(number);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kDiskFull);
  EXPECT_EQ(ReadBytes("out.cnt"), "old");
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.cnt"});
}

// An interrupt or a termination signal removes the temporaries of the files
// being written, and the signal still ends the program.
TEST_P(ReplacingWriterModesTest, StopSignalsRemoveTemporaries) {
  WriteText("warmup.cnt", "");  // the handlers are in place from the first write
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal_number);
    struct sigaction action {};
    sigaction(signal_number, nullptr, &action);
    if (action.sa_handler == SIG_IGN) continue;  // ignored where the tests run
    WriteBytes("out.cnt", "old");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      OpenFile(1, Path("out.cnt"), FileMode::Writing);
      OpenFile(2, Path("new.cnt"), FileMode::Writing);
      PrintText(1, std::string(200 * 1024, 'n'));
      kill(getpid(), signal_number);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(ReadBytes("out.cnt"), "old");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"out.cnt", "warmup.cnt"}));
  }
}

// The new content takes its target's place by a rename (a new file is given
// its name), and the last steps of the write open and synchronise the
// folder.
TEST_F(ReplacingWriterTest, TheFolderIsSynchronisedAfterTheLastRename) {
  WriteBytes("out.cnt", "old");
  std::vector<std::string> calls;
  testing::RecordFileSystemCalls(&calls);
  WriteText("out.cnt", "new");
  const size_t first_write = calls.size();
  WriteText("new.cnt", "made");
  testing::RecordFileSystemCalls(nullptr);

  ASSERT_GE(first_write, 3u);
  EXPECT_TRUE(calls[first_write - 3].starts_with("RenameAt .out.cnt.qmtmp.") &&
              calls[first_write - 3].ends_with(" out.cnt"))
      << calls[first_write - 3];
  EXPECT_EQ(calls[first_write - 2], "OpenAt .");
  EXPECT_EQ(calls[first_write - 1], "Fsync");
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[calls.size() - 3], "LinkDescriptor new.cnt");
  EXPECT_EQ(calls[calls.size() - 2], "OpenAt .");
  EXPECT_EQ(calls.back(), "Fsync");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "OpenAt ."), 4);  // each new file, each folder
  EXPECT_EQ(ReadBytes("out.cnt"), "new");
  EXPECT_EQ(ReadBytes("new.cnt"), "made");
}

}  // namespace
}  // namespace qm
