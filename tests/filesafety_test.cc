// What the tools promise about people's files beyond their bytes: the access
// rights, owners, extended attributes and access control lists of the files
// they replace and of cntsort's backup, names too long for the file system,
// inputs that are no regular file, FIFOs as outputs, and links and targets
// planted in a directory that everyone may write.  The built tools run in a
// fresh folder; each case checks the console line, the exit status and the
// folder afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "testing/programs.h"

namespace qm::testing {
namespace {

namespace stdfs = std::filesystem;

// Owners no one on the machine uses.
constexpr uid_t kUser = 4242;
constexpr gid_t kGroup = 4343;
constexpr uid_t kOtherUser = 4244;

const std::string kSorted = Lines({"A, 2 ", "B, 1 "});  // sorted either way
const char kError64[] = "Error 64  Ocurred\r\n";
const char kError75[] = "Error 75  Ocurred\r\n";

struct Rights {
  mode_t mode;
  uid_t owner;
  gid_t group;
  bool operator==(const Rights&) const = default;
};

void PrintTo(const Rights& rights, std::ostream* out) {
  *out << std::oct << rights.mode << std::dec << " " << rights.owner << ":" << rights.group;
}

Rights RightsOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return {status.st_mode & 07777, status.st_uid, status.st_gid};
}

void Give(const std::string& path, const Rights& rights) {
  ASSERT_EQ(lchown(path.c_str(), rights.owner, rights.group), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), rights.mode), 0) << path;
}

bool IsSuperuser() {
  return geteuid() == 0;
}

// --- access rights ---

// Each file named keeps, or takes, the rights given.  cntsort's backup of a
// .CNT file is a hard link to it; of any other file, and of a file with
// another hard link, a copy.  Either way it has the rights of its source,
// whatever an older backup had; a replaced file keeps its own.
TEST(FileSafetyTest, ReplacedFilesAndBackupsKeepRightsAndOwners) {
  if (!IsSuperuser()) GTEST_SKIP() << "giving files to other users needs the superuser";
  const Rights kPrivate{0600, kUser, kGroup};
  const Rights kShared{0640, kUser, kGroup};
  const Rights kOpen{0644, 0, 0};
  const struct {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, Rights>> before;  // each file holds kSorted
    const char* second_name;  // a hard link to the first file, or nullptr
    std::vector<std::pair<std::string, Rights>> after;
  } cases[] = {
      {"sort, no backup yet",
       CNTSORT_PATH,
       {"W.CNT", "/A"},
       {{"W.CNT", kPrivate}},
       nullptr,
       {{"W.CNT", kPrivate}, {"W.BNT", kPrivate}}},
      {"sort over an open backup of root's",
       CNTSORT_PATH,
       {"W.CNT", "/F"},
       {{"W.CNT", kShared}, {"W.BNT", kOpen}},
       nullptr,
       {{"W.CNT", kShared}, {"W.BNT", kShared}}},
      {"sort of a file with two hard links: the backup is a copy",
       CNTSORT_PATH,
       {"W.CNT", "/A"},
       {{"W.CNT", kPrivate}, {"W.BNT", kOpen}},
       "OTHER.CNT",
       {{"W.CNT", kPrivate}, {"W.BNT", kPrivate}, {"OTHER.CNT", kPrivate}}},
      {"sort of another extension over another user's output",
       CNTSORT_PATH,
       {"W.TXT", "/A"},
       {{"W.TXT", kPrivate}, {"W.BNT", kOpen}, {"W.CNT", {0660, kOtherUser, kGroup}}},
       nullptr,
       {{"W.TXT", kPrivate}, {"W.BNT", kPrivate}, {"W.CNT", {0660, kOtherUser, kGroup}}}},
      {"merge over another user's file",
       CNTMERGE_PATH,
       {"A.CNT", "/B.CNT"},
       {{"A.CNT", kOpen}, {"B.CNT", kShared}},
       nullptr,
       {{"A.CNT", kOpen}, {"B.CNT", kShared}}},
      {"count over another user's count file",
       CNTCOUNT_PATH,
       {"T.TXT"},
       {{"T.TXT", kOpen}, {"T.CNT", kPrivate}},
       nullptr,
       {{"T.TXT", kOpen}, {"T.CNT", kPrivate}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    for (const auto& [name, rights] : c.before) {
      folder.Put({{name, kSorted}});
      Give(folder.path() + "/" + name, rights);
    }
    if (c.second_name != nullptr) {
      stdfs::create_hard_link(folder.path() + "/" + c.before.front().first,
                              folder.path() + "/" + c.second_name);
    }
    const ProgramRun run = RunProgram(c.program, c.args, folder.path());
    EXPECT_EQ(run.status, 0) << run.out;
    for (const auto& [name, rights] : c.after) {
      SCOPED_TRACE(name);
      EXPECT_EQ(RightsOf(folder.path() + "/" + name), rights);
    }
    // The backup is no hard link to a name that stays.
    if (c.second_name != nullptr) {
      EXPECT_EQ(stdfs::hard_link_count(folder.path() + "/W.BNT"), 1u);
    }
  }
}

// --- long names ---

// `length` bytes: n's, then `extension`.
std::string Name(size_t length, const std::string& extension = "") {
  return std::string(length - extension.size(), 'n') + extension;
}

// A relative path of `length` bytes through folders that do not exist.
std::string LongPath(size_t length) {
  std::string path;
  while (path.size() + 201 < length) path += std::string(200, 'd') + "/";
  return path + std::string(length - path.size(), 'f');
}

// Names of 254 to 256 bytes, with and without a dot.  A name is never cut:
// one too long for the file system (an entry over 255 bytes, a path over
// 4095) is error 64, also when the name a program makes from its input is
// the one too long, so an input is never taken for an output.
TEST(FileSafetyTest, NamesTooLongAreRefusedNeverCut) {
  const std::string text = "Dog cat dog\r\n";
  const std::string counted = Lines({"CAT, 1", "DOG, 2"});
  const char kCountLines[] = "Total Number of Words=  3 \r\nNumber of Different Words is=  2 \r\n";
  const char kTotals[] = "Total number of words=  3 \r\nNumber of different words=  2 \r\n";
  const std::string merged = Lines({"A, 4 ", "B, 2 "});
  const std::string n253 = Name(253), n254 = Name(254), n255 = Name(255);

  const struct {
    const char* program;
    ToolCase c;
  } cases[] = {
      {CNTSTAT_PATH, {"cntstat, 255 bytes", {{n255, kSorted}}, {n255}, kTotals, 0, {}}},
      {CNTSTAT_PATH,
       {"cntstat, 256 bytes of which 255 name a file",
        {{n255, kSorted}},
        {n255 + "x"},
        kError64,
        2,
        {}}},
      {CNTSTAT_PATH, {"cntstat, a path of 4096 bytes", {}, {LongPath(4096)}, kError64, 2, {}}},

      {CNTCOUNT_PATH,
       {"cntcount, 255 bytes with a dot",
        {{Name(255, ".TXT"), text}},
        {Name(255, ".TXT")},
        kCountLines,
        0,
        {{Name(255, ".CNT"), counted}}}},
      {CNTCOUNT_PATH,
       {"cntcount, 255 bytes without a dot", {{n255, text}}, {n255}, kError64, 2, {}}},
      {CNTCOUNT_PATH,
       {"cntcount, 253 bytes without a dot, a file of the name cut short beside it",
        {{n253, text}, {n253 + ".C", "unrelated"}},
        {n253},
        kError64,
        2,
        {}}},
      {CNTCOUNT_PATH,
       {"cntcount, 256 bytes with a dot",
        {{Name(255, ".TXT"), text}},
        {Name(256, ".TXT")},
        kError64,
        2,
        {}}},

      {CNTSORT_PATH,
       {"cntsort, 255 bytes",
        {{Name(255, ".CNT"), kSorted}},
        {Name(255, ".CNT"), "/A"},
        "",
        0,
        {{Name(255, ".BNT"), kSorted}}}},
      {CNTSORT_PATH,
       {"cntsort, 255 bytes without a dot: no backup, no sort",
        {{n255, kSorted}},
        {n255, "/A"},
        kError64,
        2,
        {}}},
      {CNTSORT_PATH,
       {"cntsort, 254 bytes without a dot", {{n254, kSorted}}, {n254, "/F"}, kError64, 2, {}}},
      {CNTSORT_PATH,
       {"cntsort, 256 bytes",
        {{Name(255, ".CNT"), kSorted}},
        {Name(256, ".CNT")},
        kError64,
        2,
        {}}},

      {CNTMERGE_PATH,
       {"cntmerge into 255 bytes",
        {{"A.CNT", kSorted}},
        {"A.CNT", "A.CNT", "/" + n255},
        "",
        0,
        {{n255, merged}}}},
      {CNTMERGE_PATH,
       {"cntmerge into 256 bytes of which 255 name the input",
        {{n255, kSorted}},
        {n255, n255, "/" + n255 + "x"},
        kError64,
        2,
        {}}},
      {CNTMERGE_PATH,
       {"cntmerge into a path of 4096 bytes",
        {{"A.CNT", kSorted}},
        {"A.CNT", "/" + LongPath(4096)},
        kError64,
        2,
        {}}},
      {CNTMERGE_PATH,
       {"cntmerge of 256 bytes", {{n255, kSorted}}, {n255 + "x", "/OUT.CNT"}, kError64, 2, {}}},
  };
  for (const auto& row : cases) CheckToolCase(row.program, row.c);
}

// A name of 4095 bytes, the longest there is, through folders that exist,
// is written: the temporary a write makes beside it never makes it too long.
TEST(FileSafetyTest, TheLongestNameIsWritten) {
  Folder folder;
  std::string path = folder.path() + "/";
  while (path.size() + 201 + 8 < 4095) {
    path += std::string(200, 'd') + "/";
    stdfs::create_directory(path);
  }
  path += Name(4095 - path.size(), ".TXT");
  ASSERT_EQ(path.size(), 4095u);
  WriteFile(path, "Dog cat dog\r\n");
  const ProgramRun run = RunProgram(CNTCOUNT_PATH, {path}, folder.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(ReadFile(path.substr(0, path.size() - 4) + ".CNT"), Lines({"CAT, 1", "DOG, 2"}));
}

// --- inputs that are no regular file ---

// The entries of `folder` and the bytes of its regular files, read without
// opening anything else (a pipe or a device would not end).
Files ListWithoutFollowing(const std::string& folder) {
  Files files;
  for (const stdfs::directory_entry& entry : stdfs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_symlink()) {
      files[name] = "link to " + stdfs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[name].assign(std::istreambuf_iterator<char>(in), {});
    } else {
      files[name] = entry.is_directory() ? "folder" : "other";
    }
  }
  return files;
}

// cntsort copies only a regular file to its backup: a pipe, a device or a
// folder is refused before a byte is written (a copy of the zero device
// would fill the disk), and without a backup nothing is sorted.  The reading
// tools read the zero device as one endless line, which ends at the line
// limit.  Every run is held to a time limit and a file-size limit.
TEST(FileSafetyTest, InputsThatAreNoRegularFileEndWithAnError) {
  const struct {
    const char* name;
    const char* program;
    const char* kind;  // "fifo", "zero" (a link to the zero device) or "folder"
    std::vector<std::string> args;
    const char* out;
  } cases[] = {
      {"sort of a pipe", CNTSORT_PATH, "fifo", {"Z.CNT", "/A"}, kError75},
      {"sort of the zero device", CNTSORT_PATH, "zero", {"Z.CNT", "/A"}, kError75},
      {"sort of a folder", CNTSORT_PATH, "folder", {"Z.CNT", "/F"}, kError75},
      {"sort of a pipe under another extension", CNTSORT_PATH, "fifo", {"Z.TXT"}, kError75},
      {"totals of the zero device", CNTSTAT_PATH, "zero", {"Z.CNT"}, "Error 15  Ocurred\r\n"},
      {"merge of the zero device",
       CNTMERGE_PATH,
       "zero",
       {"Z.CNT", "/OUT.CNT"},
       "Error 15  Ocurred\r\n"},
      {"count of the zero device", CNTCOUNT_PATH, "zero", {"Z.TXT"}, "Error 15  Ocurred\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    const std::string input = folder.path() + "/" + c.args[0];
    const std::string kind = c.kind;
    if (kind == "fifo") {
      ASSERT_EQ(mkfifo(input.c_str(), 0644), 0);
    } else if (kind == "zero") {
      stdfs::create_symlink("/dev/zero", input);
    } else {
      stdfs::create_directory(input);
    }
    const Files before = ListWithoutFollowing(folder.path());
    std::vector<std::string> args = {"-s", "KILL", "60", c.program};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramRun run =
        RunProgram("/usr/bin/timeout", args, folder.path(), {.file_size = 1 << 20});
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(ListWithoutFollowing(folder.path()), before);
  }
}

// --- planted links ---

// A link is followed to write only where the kernel's rule for protected
// links would follow it: in a sticky folder that everyone may write, only a
// link of the caller's own or of the folder's owner.  Otherwise the run is
// error 75 and nothing is written through the link or beside it.
TEST(FileSafetyTest, LinksPlantedInASharedFolderAreNotFollowed) {
  if (!IsSuperuser()) GTEST_SKIP() << "planting links as another user needs the superuser";
  const struct {
    const char* name;
    mode_t folder_mode;
    uid_t folder_owner;
    uid_t link_owner;
    bool followed;
  } rules[] = {
      {"another user's link in a sticky shared folder", 01777, 0, kUser, false},
      {"the caller's own link there", 01777, 0, 0, true},
      {"the folder owner's link", 01777, kUser, kUser, true},
      {"a folder that is not sticky", 0777, 0, kUser, true},
      {"a sticky folder only its group may write", 01775, 0, kUser, true},
  };
  const struct {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    const char* link;  // in the shared folder "tmp", to ../victim.cnt
  } writers[] = {
      {"merge output", CNTMERGE_PATH, {"A.CNT", "/tmp/OUT.CNT"}, "OUT.CNT"},
      {"sort backup", CNTSORT_PATH, {"tmp\\W.CNT", "/A"}, "W.BNT"},
  };
  for (const auto& writer : writers) {
    for (const auto& rule : rules) {
      SCOPED_TRACE(std::string(writer.name) + ": " + rule.name);
      Folder folder;
      folder.Put({{"A.CNT", kSorted}, {"tmp/W.CNT", kSorted}, {"victim.cnt", "victim\r\n"}});
      const std::string shared = folder.path() + "/tmp";
      const std::string link = shared + "/" + writer.link;
      stdfs::create_symlink("../victim.cnt", link);
      ASSERT_EQ(lchown(link.c_str(), rule.link_owner, kGroup), 0);
      Give(shared, {rule.folder_mode, rule.folder_owner, 0});
      const Files before = folder.List();

      const ProgramRun run = RunProgram(writer.program, writer.args, folder.path());
      Files after = folder.List();
      if (rule.followed) {
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(after.at("victim.cnt"), "victim\r\n");
        EXPECT_TRUE(stdfs::is_symlink(link));
      } else {
        EXPECT_EQ(run.out, kError75);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(after, before);
      }
    }
  }
}

// --- access control lists and extended attributes ---

// An access control list in its stored form: owner rw-, user kUser denied
// everything, owning group and mask r--, others r--.
std::string ListDenyingUser() {
  struct Entry {
    uint16_t tag, permissions;
    uint32_t id;
  };
  const Entry entries[] = {{0x01, 6, 0xFFFFFFFF},
                           {0x02, 0, kUser},
                           {0x04, 4, 0xFFFFFFFF},
                           {0x10, 4, 0xFFFFFFFF},
                           {0x20, 4, 0xFFFFFFFF}};
  const uint32_t version = 2;
  std::string list(reinterpret_cast<const char*>(&version), sizeof version);
  list.append(reinterpret_cast<const char*>(entries), sizeof entries);
  return list;
}

// The value of attribute `name` of `path`; "" when it has none.
std::string AttributeOf(const std::string& path, const char* name) {
  char value[256];
  const ssize_t n = getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? "" : std::string(value, static_cast<size_t>(n));
}

// A replaced file keeps its access control list (a deny entry among it) and
// its user attributes, and cntsort's backup has those of its source.
TEST(FileSafetyTest, ReplacedFilesKeepTheirAccessListsAndAttributes) {
  const std::string list = ListDenyingUser();
  const struct {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    const char* marked;              // the file given the list and attribute first
    std::vector<std::string> after;  // the files that must have them after
  } cases[] = {
      {"sort", CNTSORT_PATH, {"W.CNT", "/A"}, "W.CNT", {"W.CNT", "W.BNT"}},
      {"sort of another file: the backup a copy", CNTSORT_PATH, {"W.TXT"}, "W.TXT", {"W.BNT"}},
      {"merge", CNTMERGE_PATH, {"A.CNT", "/W.CNT"}, "W.CNT", {"W.CNT"}},
      {"count", CNTCOUNT_PATH, {"T.TXT"}, "W.CNT", {"W.CNT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    folder.Put({{"W.CNT", kSorted}, {"W.TXT", kSorted}, {"A.CNT", kSorted}, {"T.TXT", "w w\r\n"}});
    const std::string marked = folder.Path(c.marked);
    if (setxattr(marked.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0) {
      GTEST_SKIP() << "no access control lists here: " << std::strerror(errno);
    }
    ASSERT_EQ(setxattr(marked.c_str(), "user.note", "kept", 4, 0), 0) << std::strerror(errno);
    const ProgramRun run = RunProgram(c.program, c.args, folder.path());
    ASSERT_EQ(run.status, 0) << run.out;
    for (const std::string& name : c.after) {
      SCOPED_TRACE(name);
      EXPECT_EQ(AttributeOf(folder.Path(name), "system.posix_acl_access"), list);
      EXPECT_EQ(AttributeOf(folder.Path(name), "user.note"), "kept");
    }
  }
}

// --- FIFOs and planted targets ---

// Reads what a FIFO holds without waiting; its reader was opened before.
std::string Drain(int reader) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) bytes.append(buffer, size_t(n));
  return bytes;
}

// A FIFO as the output is opened without waiting for a reader: with none,
// the run ends at once with error 75 (cntwords: its line, status 2); with
// one, it gets the output.  A backup never goes into a FIFO.
TEST(FileSafetyTest, AFifoIsNeverWaitedForAndTakesNoBackup) {
  const struct {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    const char* fifo;
    bool reader;
    int status;
    const char* out;
    const char* read;  // what the reader gets
  } cases[] = {
      {"count, no reader", CNTCOUNT_PATH, {"T.TXT"}, "T.CNT", false, 2, kError75, ""},
      {"count, a reader",
       CNTCOUNT_PATH,
       {"T.TXT"},
       "T.CNT",
       true,
       0,
       "Total Number of Words=  2 \r\nNumber of Different Words is=  1 \r\n",
       "W, 2\r\n"},
      {"merge, no reader", CNTMERGE_PATH, {"A.CNT", "/OUT.CNT"}, "OUT.CNT", false, 2, kError75, ""},
      {"cntwords -o, no reader",
       CNTWORDS_PATH,
       {"-o", "OUT.CNT", "T.TXT"},
       "OUT.CNT",
       false,
       2,
       "",
       ""},
      {"sort's backup, a reader", CNTSORT_PATH, {"W.CNT", "/A"}, "W.BNT", true, 2, kError75, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    folder.Put({{"T.TXT", "w w\r\n"}, {"A.CNT", kSorted}, {"W.CNT", kSorted}});
    const std::string fifo = folder.Path(c.fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const int reader = c.reader ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    const Files before = ListWithoutFollowing(folder.path());
    const ProgramRun run = RunProgram(c.program, c.args, folder.path(), {.seconds = 30});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    if (reader >= 0) {
      EXPECT_EQ(Drain(reader), c.read);
      close(reader);
    }
    if (c.status != 0) {
      EXPECT_EQ(ListWithoutFollowing(folder.path()), before);
    }
  }
}

// In a sticky folder that everyone may write, an existing target that
// belongs to neither the caller nor the folder's owner is refused, whatever
// its kind, as the kernel's rules for protected FIFOs and regular files at
// their strict level would: error 75 (cntwords: its line, status 2), and
// nothing is written into it or beside it.
TEST(FileSafetyTest, TargetsPlantedInASharedFolderAreRefused) {
  if (!IsSuperuser()) GTEST_SKIP() << "planting files as another user needs the superuser";
  const struct {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    const char* target;  // planted in the shared folder "tmp"
  } writers[] = {
      {"count file", CNTCOUNT_PATH, {"tmp\\T.TXT"}, "T.CNT"},
      {"merge output", CNTMERGE_PATH, {"A.CNT", "/tmp/OUT.CNT"}, "OUT.CNT"},
      {"sort backup", CNTSORT_PATH, {"tmp\\W.CNT", "/A"}, "W.BNT"},
      {"sort output", CNTSORT_PATH, {"tmp\\W.TXT", "/A"}, "W.CNT"},
      {"cntwords -o", CNTWORDS_PATH, {"-o", "tmp/OUT.CNT", "A.CNT"}, "OUT.CNT"},
  };
  for (const auto& writer : writers) {
    for (const char* kind : {"an empty file open to all", "a FIFO with a reader", "a FIFO"}) {
      SCOPED_TRACE(std::string(writer.name) + ": " + kind);
      Folder folder;
      folder.Put({{"A.CNT", kSorted}, {"tmp/T.TXT", "w\r\n"}, {"tmp/W.TXT", kSorted}});
      if (std::string(writer.target) != "W.CNT") folder.Put({{"tmp/W.CNT", kSorted}});
      const std::string target = folder.Path("tmp/") + writer.target;
      int reader = -1;
      if (kind[0] == 'a' && kind[2] == 'e') {
        folder.Put({{std::string("tmp/") + writer.target, ""}});
        Give(target, {0666, kUser, kGroup});
      } else {
        ASSERT_EQ(mkfifo(target.c_str(), 0666), 0);
        ASSERT_EQ(lchown(target.c_str(), kUser, kGroup), 0);
        if (std::string(kind).find("reader") != std::string::npos) {
          reader = open(target.c_str(), O_RDONLY | O_NONBLOCK);
        }
      }
      Give(folder.Path("tmp"), {01777, 0, 0});
      const Files before = ListWithoutFollowing(folder.Path("tmp"));
      const ProgramRun run =
          RunProgram(writer.program, writer.args, folder.path(), {.seconds = 30});
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.out, writer.program == std::string(CNTWORDS_PATH) ? "" : kError75);
      EXPECT_EQ(ListWithoutFollowing(folder.Path("tmp")), before);
      EXPECT_EQ(RightsOf(target).owner, kUser);
      if (reader >= 0) {
        EXPECT_EQ(Drain(reader), "");
        close(reader);
      }
    }
  }
}

// --- a folder swapped for a link while it is written through ---

// Another user swaps a folder of theirs in a shared sticky folder for a link
// of theirs to a folder of root's, back and forth as fast as the system lets
// them, while root writes a file in their folder.  Each name is looked up
// once, folder by folder, and every later step is taken relative to the
// folder found, so the write lands in their folder or is refused (their
// link is one the kernel's rule for protected links would not follow),
// never in root's folder.  (When the path was looked up again for the
// temporary and the rename, a few runs in a hundred wrote into root's.)
TEST(FileSafetyTest, AFolderSwappedForALinkNeverRedirectsAWrite) {
  if (!IsSuperuser()) GTEST_SKIP() << "a swap by another user needs the superuser";
  Folder folder;
  folder.Put({{"A.CNT", kSorted}, {"shared/d/", ""}, {"private/", ""}});
  Give(folder.Path("shared"), {01777, 0, 0});
  Give(folder.Path("shared/d"), {0777, kUser, kGroup});
  stdfs::create_symlink("../private", folder.Path("shared/l"));
  ASSERT_EQ(lchown(folder.Path("shared/l").c_str(), kUser, kGroup), 0);
  const pid_t swapper = fork();
  ASSERT_GE(swapper, 0);
  if (swapper == 0) {
    if (setgid(kGroup) != 0 || setuid(kUser) != 0) _exit(1);
    const std::string d = folder.Path("shared/d"), l = folder.Path("shared/l");
    for (;;) renameat2(AT_FDCWD, d.c_str(), AT_FDCWD, l.c_str(), RENAME_EXCHANGE);
  }
  const struct {
    const char* program;
    std::vector<std::string> args;
    int runs;
  } writers[] = {
      {CNTMERGE_PATH, {"A.CNT", "/shared/d/OUT.CNT"}, 300},
      {CNTWORDS_PATH, {"-o", "shared/d/OUT.CNT", "A.CNT"}, 200},
  };
  int written = 0;
  for (const auto& writer : writers) {
    SCOPED_TRACE(writer.program);
    for (int run = 0; run < writer.runs; ++run) {
      const ProgramRun ended = RunProgram(writer.program, writer.args, folder.path());
      EXPECT_TRUE(ended.status == 0 || ended.status == 2) << ended.status;
      written += ended.status == 0 ? 1 : 0;
      ASSERT_TRUE(stdfs::is_empty(folder.Path("private"))) << "run " << run;
    }
  }
  kill(swapper, SIGKILL);
  waitpid(swapper, nullptr, 0);
  EXPECT_GT(written, 0);  // the swaps left room for writes that went well
}

}  // namespace
}  // namespace qm::testing
