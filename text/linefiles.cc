// Numbered line files, printed output and the command tail.

#include "text/linefiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/console.h"
#include "text/errors.h"
#include "text/filesystem.h"
#include "text/strings.h"

namespace qm {

namespace {

constexpr char kCR = 13;
constexpr char kLF = 10;
constexpr char kCtrlZ = 26;

constexpr FileNumber kHighestFileNumber = 255;
// The longest name of one directory entry, and of a whole path, that the
// file system takes.  A longer name is refused, never cut: a cut name would
// reach another file.
constexpr size_t kEntryNameLimit = 255;
constexpr size_t kPathLimit = 4095;
// Links followed in one name before it is taken for a loop.
constexpr int kLinkLimit = 40;

// Lines are assembled from a read-ahead block.  Nothing depends on its size,
// so it is read in large pieces.
constexpr size_t kReadBlockSize = 64 * 1024;
constexpr size_t kWriteBufferSize = 64 * 1024;

// --- error numbers ---

// The error number for a failure of the file system.  A missing file to read
// is decided where the name is resolved (53); a missing entry anywhere else
// is a missing directory.
int FileErrorNumber(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return 76;
    case EROFS:
    case ETXTBSY:
    case EBUSY:
      return 70;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      return 61;
    case ENAMETOOLONG:
      return 64;
    case EIO:
      return 57;
    case EMFILE:
    case ENFILE:
      return 67;
    case ENODEV:
    case ENXIO:
      return 68;
    default:  // EACCES, EPERM, EISDIR and every failure without a number of its own
      return 75;
  }
}

[[noreturn]] void RaiseFileError(int error) {
  RaiseError(FileErrorNumber(error));
}

// --- names ---

unsigned char FoldLetter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - ('a' - 'A')) : u;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldLetter(a[i]) != FoldLetter(b[i])) return false;
  }
  return true;
}

std::string JoinPath(const std::string& directory, std::string_view entry) {
  std::string path = directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += entry;
  return path;
}

// A name as the file system reaches it.
struct ResolvedName {
  std::string directory;  // "" for the current directory
  std::string entry;      // the existing entry's name, or the name as given
  std::string path;       // directory and entry
  bool exists = false;
  struct stat status {};  // of path, when it exists
};

// The name with "\" turned into "/".  An empty name, one holding "*", "?"
// (or a NUL, which would cut it short), and one too long for the file system
// are error 64.
std::string CheckedName(std::string_view name) {
  if (name.empty() || name.size() > kPathLimit ||
      name.find_first_of(std::string_view("*?\0", 3)) != std::string_view::npos) {
    RaiseError(64);
  }
  std::string checked(name);
  size_t entry_start = 0;
  for (size_t i = 0; i <= checked.size(); ++i) {
    if (i < checked.size() && checked[i] == '\\') checked[i] = '/';
    if (i == checked.size() || checked[i] == '/') {
      if (i - entry_start > kEntryNameLimit) RaiseError(64);
      entry_start = i + 1;
    }
  }
  return checked;
}

// Finds `entry` in `directory`: the entry of exactly that name, otherwise the
// first in byte order of the names that differ from it in the case of a to z
// only.  Returns the name found (or `entry` when there is none).
std::string FindEntry(const std::string& directory, const std::string& entry, bool& exists,
                      struct stat& status) {
  exists = false;
  if (fs::Stat(JoinPath(directory, entry), &status) == 0) {
    exists = true;
    return entry;
  }
  if (errno != ENOENT) RaiseFileError(errno);
  std::string best;
  bool found = false;
  const bool listed = fs::ListDirectory(directory, [&](std::string_view candidate) {
    if (EqualIgnoringCase(candidate, entry) && (!found || candidate < best)) {
      best = candidate;
      found = true;
    }
  });
  // A directory that may be searched but not listed holds no other match
  // that could be found.
  if (!listed && errno != EACCES) RaiseFileError(errno);
  if (!found) return entry;
  if (fs::Stat(JoinPath(directory, best), &status) != 0) {
    if (errno == ENOENT) return entry;  // a link to nothing
    RaiseFileError(errno);
  }
  exists = true;
  return best;
}

ResolvedName Resolve(std::string_view name) {
  const std::string checked = CheckedName(name);
  ResolvedName resolved;
  if (checked.front() == '/') resolved.directory.assign(1, '/');
  std::string part;
  size_t start = 0;
  bool have_part = false;
  for (;;) {
    const size_t end = checked.find('/', start);
    std::string next = checked.substr(start, end == std::string::npos ? end : end - start);
    if (!next.empty()) {
      if (have_part) {
        // `part` is a directory on the way.
        bool exists;
        struct stat status;
        const std::string found = FindEntry(resolved.directory, part, exists, status);
        if (!exists || !S_ISDIR(status.st_mode)) RaiseError(76);
        resolved.directory = JoinPath(resolved.directory, found);
      }
      part = std::move(next);
      have_part = true;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (!have_part) {
    // The name is the root directory itself.
    resolved.path.assign(1, '/');
    resolved.exists = fs::Stat(resolved.path, &resolved.status) == 0;
    return resolved;
  }
  resolved.entry = FindEntry(resolved.directory, part, resolved.exists, resolved.status);
  resolved.path = JoinPath(resolved.directory, resolved.entry);
  return resolved;
}

// Closes a descriptor when it goes out of scope.
struct DescriptorCloser {
  int fd;
  ~DescriptorCloser() { fs::CloseQuietly(fd); }
};

// --- reading ---

// The first CR, LF or Ctrl-Z in [p, end), or end.  Eight bytes are tested at
// a time: a byte of w equal to one of the three leaves a zero byte after the
// exclusive or, whose high bit the subtraction sets; bits can be set wrongly
// only above a true zero byte, so the lowest bit set marks the first match.
const char* FindLineEnd(const char* p, const char* end) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighs = 0x8080808080808080u;
  auto zero_bytes = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      const uint64_t found = zero_bytes(w ^ (kOnes * kCR)) | zero_bytes(w ^ (kOnes * kLF)) |
                             zero_bytes(w ^ (kOnes * kCtrlZ));
      if (found != 0) return p + std::countr_zero(found) / 8;
      p += 8;
    }
  }
  while (p != end && *p != kCR && *p != kLF && *p != kCtrlZ) ++p;
  return p;
}

class Reader {
 public:
  explicit Reader(int fd) : fd_(fd), block_(new char[kReadBlockSize]) {}
  ~Reader() { fs::CloseQuietly(fd_); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  void ReadLine(std::string& line);
  std::string_view ReadLineView();

  bool AtEndOfData() { return !FillBlock() || block_[position_] == kCtrlZ; }

  // The unread rest of the block, refilled when it is used up; false at the
  // end of the file.  Consumes what it returns.
  bool TakeBlock(std::string_view& bytes) {
    if (!FillBlock()) return false;
    bytes = std::string_view(block_.get() + position_, count_ - position_);
    position_ = count_;
    return true;
  }

 private:
  // True when an unread byte is in the block, refilling it when it is used up.
  bool FillBlock() {
    if (position_ < count_) return true;
    const ssize_t n = fs::Read(fd_, block_.get(), kReadBlockSize);
    if (n < 0) RaiseFileError(errno);
    count_ = static_cast<size_t>(n);
    position_ = 0;
    return count_ > 0;
  }

  int fd_;
  std::unique_ptr<char[]> block_;
  size_t count_ = 0;
  size_t position_ = 0;
  std::string line_;  // a line that does not lie whole in the block
};

void Reader::ReadLine(std::string& line) {
  line.clear();
  bool took_a_byte = false;
  for (;;) {
    if (!FillBlock()) {
      if (!took_a_byte) RaiseError(62);
      return;
    }
    const char* const begin = block_.get() + position_;
    const char* const end = block_.get() + count_;
    const char* p = FindLineEnd(begin, end);
    const auto taken = static_cast<size_t>(p - begin);
    if (line.size() + taken > static_cast<size_t>(TextLimit)) {
      position_ += taken;
      RaiseError(15);
    }
    line.append(begin, taken);
    position_ += taken;
    took_a_byte = took_a_byte || taken > 0;
    if (p == end) continue;
    if (*p == kCtrlZ) {
      // Not consumed: the data end here.
      if (!took_a_byte) RaiseError(62);
      return;
    }
    ++position_;
    // A CR followed by LF is one line end, also when the LF opens the next block.
    if (*p == kCR && FillBlock() && block_[position_] == kLF) ++position_;
    return;
  }
}

// A line that lies whole in the block, with the byte after a CR in it too,
// is given in place; every other line, and every error, is left to ReadLine,
// which then starts from the same state.
std::string_view Reader::ReadLineView() {
  if (position_ < count_) {
    const char* const begin = block_.get() + position_;
    const char* const end = block_.get() + count_;
    const char* const p = FindLineEnd(begin, end);
    const auto taken = static_cast<size_t>(p - begin);
    if (p != end && taken <= static_cast<size_t>(TextLimit)) {
      if (*p == kLF || (*p == kCR && p + 1 != end)) {
        position_ += taken + 1;
        if (*p == kCR && p[1] == kLF) ++position_;
        return std::string_view(begin, taken);
      }
      if (*p == kCtrlZ && taken > 0) {
        position_ += taken;  // the Ctrl-Z is not consumed
        return std::string_view(begin, taken);
      }
    }
  }
  ReadLine(line_);
  return line_;
}

// Opens `name` for reading.  The source of a copy must be a regular file
// (75 otherwise): a pipe or a device would be copied without end, and it is
// opened without waiting for a pipe's writer.
std::unique_ptr<Reader> OpenReader(const ResolvedName& name, struct stat& status,
                                   bool regular_only = false) {
  if (!name.exists) RaiseError(53);
  if (regular_only && !S_ISREG(name.status.st_mode)) RaiseError(75);
  const int fd = fs::Open(name.path, O_RDONLY | O_CLOEXEC | (regular_only ? O_NONBLOCK : 0));
  if (fd < 0) RaiseError(errno == ENOENT ? 53 : FileErrorNumber(errno));
  auto reader = std::make_unique<Reader>(fd);
  if (fs::Fstat(fd, &status) != 0) RaiseFileError(errno);
  if (S_ISDIR(status.st_mode) || (regular_only && !S_ISREG(status.st_mode))) RaiseError(75);
  reader->AtEndOfData();  // fills the first block
  return reader;
}

// --- writing ---

// Whether the link `link` standing in `directory` may be followed to write:
// as the kernel's rule for protected links has it, not in a sticky directory
// that everyone may write, unless the link belongs to the caller or to the
// directory's owner.  A link planted there by another user would otherwise
// make the program replace a file of the planter's choosing.
bool MayFollowLink(const std::string& directory, const struct stat& link) {
  struct stat folder;
  if (fs::Stat(directory.empty() ? "." : directory, &folder) != 0) RaiseFileError(errno);
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == fs::UserId() || link.st_uid == folder.st_uid;
}

// The path that `path` reaches with every symbolic link in it followed, one
// entry at a time, each link checked by MayFollowLink (75 when one may not be
// followed).  The result holds no link.  A missing last entry is the name of a
// new file.
std::string FollowLinksForWriting(const std::string& path) {
  std::string done = !path.empty() && path.front() == '/' ? "/" : "";
  std::vector<std::string> pending;  // the entries still to walk, last first
  auto push_entries = [&pending](std::string_view text) {
    std::vector<std::string> entries;
    size_t start = 0;
    for (;;) {
      const size_t slash = text.find('/', start);
      const std::string_view entry = text.substr(start, slash - start);
      if (!entry.empty() && entry != ".") entries.emplace_back(entry);
      if (slash == std::string_view::npos) break;
      start = slash + 1;
    }
    pending.insert(pending.end(), entries.rbegin(), entries.rend());
  };
  push_entries(path);
  int links = 0;
  while (!pending.empty()) {
    const std::string next = JoinPath(done, pending.back());
    pending.pop_back();
    struct stat status;
    if (fs::Lstat(next, &status) != 0) {
      if (errno == ENOENT && pending.empty()) return next;
      RaiseFileError(errno);
    }
    if (!S_ISLNK(status.st_mode)) {
      done = next;
      continue;
    }
    if (++links > kLinkLimit) RaiseFileError(ELOOP);
    if (!MayFollowLink(done, status)) RaiseError(75);
    std::string target;
    if (!fs::ReadLink(next, target)) RaiseFileError(errno);
    if (!target.empty() && target.front() == '/') done.assign(1, '/');
    push_entries(target);
  }
  return done;
}

// The directory part of a path ("" for the current directory).
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A temporary beside `target`: a hidden name unique to this process, listed
// for removal on an interrupt before it exists.  `make` creates it under the
// name given and returns false with errno set when it cannot; a name that
// exists already is passed over.  The temporary's slot, or -1 with errno set
// when `make` failed otherwise.
struct Temporary {
  std::string path;
  int slot = -1;
};
template <typename Make>
Temporary MakeTemporary(const std::string& target, Make make) {
  static unsigned long temporaries_made = 0;
  const size_t slash = target.rfind('/');
  const std::string_view entry =
      std::string_view(target).substr(slash == std::string::npos ? 0 : slash + 1);
  std::string hidden(1, '.');
  hidden.append(entry.substr(0, 64)).append(".qmtmp.").append(std::to_string(fs::ProcessId()));
  hidden += '.';
  const std::string prefix = JoinPath(DirectoryOf(target), hidden);
  for (;;) {
    Temporary temporary{prefix + std::to_string(++temporaries_made), -1};
    temporary.slot = fs::RegisterTemporary(temporary.path);
    if (temporary.slot < 0) RaiseFileError(errno);
    if (make(temporary.path)) return temporary;
    const int error = errno;
    fs::ReleaseTemporary(temporary.slot);
    errno = error;
    if (error != EEXIST) return Temporary{};
  }
}

// Gives the new file `fd` the permission bits of `model` and, where the
// caller may set them, its owner and group.  Where the group cannot be kept,
// the new group gets no more than everyone else, so no one gains access.
void TakeAccessRights(int fd, const struct stat& model) {
  struct stat made;
  if (fs::Fstat(fd, &made) != 0) RaiseFileError(errno);
  mode_t mode = model.st_mode & 0777;
  if (made.st_uid != model.st_uid || made.st_gid != model.st_gid) {
    bool group_kept = fs::Fchown(fd, model.st_uid, model.st_gid) == 0;
    // Refused (EPERM, or EINVAL for an id the system cannot map): the caller
    // may still be allowed the group alone.
    if (!group_kept && errno != EPERM && errno != EINVAL) RaiseFileError(errno);
    if (!group_kept && made.st_gid != model.st_gid) {
      group_kept = fs::Fchown(fd, static_cast<uid_t>(-1), model.st_gid) == 0;
      if (!group_kept && errno != EPERM && errno != EINVAL) RaiseFileError(errno);
    }
    if (!group_kept && made.st_gid != model.st_gid) {
      mode = (mode & ~static_cast<mode_t>(S_IRWXG)) | (mode & (mode & S_IRWXO) << 3);
    }
  }
  if ((made.st_mode & 07777) != mode && fs::Fchmod(fd, mode) != 0) RaiseFileError(errno);
}

// Writes a file's new content to a temporary beside it and renames the
// temporary over the file when committed, so the file holds either its old
// content or the whole new one.  A writer destroyed before its commit
// removes its temporary.  Targets that are not regular files (devices, pipes)
// are written directly.
class Writer {
 public:
  // A writer of `name`.  The new file takes the permission bits and owner of
  // `model` (a copy's source), or else of the file it replaces.
  static std::unique_ptr<Writer> Create(const ResolvedName& name,
                                        const struct stat* model = nullptr);
  ~Writer() { Abandon(); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void Append(std::string_view bytes) {
    if (failure_ != 0) RaiseError(failure_);
    if (buffer_.size() + bytes.size() > kWriteBufferSize) Flush();
    if (bytes.size() >= kWriteBufferSize) {
      WriteOut(bytes);
    } else {
      buffer_.append(bytes);
    }
  }

  // Writes out what is held, then puts the new content in place.
  void Commit();

 private:
  Writer() { buffer_.reserve(kWriteBufferSize); }

  void Flush() {
    WriteOut(buffer_);
    buffer_.clear();
  }
  void WriteOut(std::string_view bytes);
  [[noreturn]] void Fail(int number);
  void Abandon();

  int fd_ = -1;
  int slot_ = -1;          // of the temporary, while it exists
  std::string temporary_;  // "" when the target is written directly
  std::string target_;
  std::string buffer_;
  int failure_ = 0;  // the error number of a failed write
};

// The path a write of `name` replaces: a link keeps linking, so the file it
// reaches is replaced; a new file (or a link to nothing, which the new file
// replaces) is made under its own name, in its directory's real place.
std::string WriteTarget(const ResolvedName& name) {
  if (name.exists) return FollowLinksForWriting(name.path);
  return JoinPath(FollowLinksForWriting(name.directory), name.entry);
}

std::unique_ptr<Writer> Writer::Create(const ResolvedName& name, const struct stat* model) {
  std::unique_ptr<Writer> writer(new Writer());
  if (name.exists && S_ISDIR(name.status.st_mode)) RaiseError(75);
  writer->target_ = WriteTarget(name);
  if (name.exists) {
    if (!S_ISREG(name.status.st_mode)) {
      writer->fd_ = fs::Open(writer->target_, O_WRONLY | O_CLOEXEC);
      if (writer->fd_ < 0) RaiseFileError(errno);
      return writer;
    }
    // A file the user may not write stays as it is.
    if (fs::Access(writer->target_, W_OK) != 0) RaiseFileError(errno);
    if (model == nullptr) model = &name.status;
  }
  // A file that takes another's rights is made private until it has them.
  const mode_t first_mode = model != nullptr ? 0600 : 0666;
  int fd = -1;
  Temporary temporary = MakeTemporary(writer->target_, [&](const std::string& path) {
    fd = fs::Open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, first_mode);
    return fd >= 0;
  });
  if (temporary.slot < 0) RaiseFileError(errno);
  writer->fd_ = fd;
  writer->slot_ = temporary.slot;
  writer->temporary_ = std::move(temporary.path);
  if (model != nullptr) TakeAccessRights(writer->fd_, *model);
  return writer;
}

void Writer::WriteOut(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = fs::Write(fd_, bytes.data(), bytes.size());
    if (n < 0) Fail(FileErrorNumber(errno));
    if (n == 0) Fail(61);  // nothing more fits
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void Writer::Fail(int number) {
  failure_ = number;
  Abandon();
  RaiseError(number);
}

void Writer::Abandon() {
  fs::CloseQuietly(fd_);
  fd_ = -1;
  if (slot_ >= 0) {
    fs::UnlinkQuietly(temporary_);
    fs::ReleaseTemporary(slot_);
    slot_ = -1;
  }
}

void Writer::Commit() {
  if (failure_ != 0) RaiseError(failure_);
  Flush();
  // Late failures of a disk (full, or failing) show here, while the old
  // content can still be kept.
  if (!temporary_.empty() && fs::Fsync(fd_) != 0) Fail(FileErrorNumber(errno));
  const int fd = fd_;
  fd_ = -1;
  if (fs::Close(fd) != 0) Fail(FileErrorNumber(errno));
  if (temporary_.empty()) return;
  if (fs::Rename(temporary_, target_) != 0) Fail(FileErrorNumber(errno));
  fs::ReleaseTemporary(slot_);
  slot_ = -1;
}

// Copies the rest of `source` to a new file that replaces `target` whole and
// takes the rights of `model`.
void CopyBytes(Reader& source, const ResolvedName& target, const struct stat& model) {
  const std::unique_ptr<Writer> copy = Writer::Create(target, &model);
  std::string_view bytes;
  while (source.TakeBlock(bytes)) copy->Append(bytes);
  copy->Commit();
}

// --- the file table ---

struct OpenFileRecord {
  FileMode mode;
  std::unique_ptr<Reader> reader;  // mode Reading
  std::unique_ptr<Writer> writer;  // mode Writing
};

// The open files of the program, by number.  At program exit any writer
// still open removes its temporary.
std::array<std::unique_ptr<OpenFileRecord>, kHighestFileNumber + 1>& FileTable() {
  static std::array<std::unique_ptr<OpenFileRecord>, kHighestFileNumber + 1> table;
  return table;
}

OpenFileRecord* FindOpenFile(FileNumber number) {
  if (number < 1 || number > kHighestFileNumber) return nullptr;
  return FileTable()[static_cast<size_t>(number)].get();
}

// The open file `number` in `mode`: 52 when it is not open, 54 in the other mode.
OpenFileRecord& OpenFileIn(FileNumber number, FileMode mode) {
  OpenFileRecord* record = FindOpenFile(number);
  if (record == nullptr) RaiseError(52);
  if (record->mode != mode) RaiseError(54);
  return *record;
}

void PrintItem(FileNumber destination, std::string_view item) {
  if (destination == Console) {
    console::WriteItem(item);
  } else {
    OpenFileIn(destination, FileMode::Writing).writer->Append(item);
  }
}

}  // namespace

void OpenFile(FileNumber number, std::string_view name, FileMode mode) {
  if (number < 1 || number > kHighestFileNumber) RaiseError(52);
  if (FindOpenFile(number) != nullptr) RaiseError(55);
  const ResolvedName resolved = Resolve(name);
  auto record = std::make_unique<OpenFileRecord>();
  record->mode = mode;
  if (mode == FileMode::Reading) {
    struct stat status;
    record->reader = OpenReader(resolved, status);
  } else {
    record->writer = Writer::Create(resolved);
  }
  FileTable()[static_cast<size_t>(number)] = std::move(record);
}

void ReadLine(FileNumber number, std::string& line) {
  OpenFileIn(number, FileMode::Reading).reader->ReadLine(line);
}

std::string_view ReadLineView(FileNumber number) {
  return OpenFileIn(number, FileMode::Reading).reader->ReadLineView();
}

std::string ReadLine(FileNumber number) {
  std::string line;
  ReadLine(number, line);
  return line;
}

bool AtEndOfData(FileNumber number) {
  return OpenFileIn(number, FileMode::Reading).reader->AtEndOfData();
}

void PrintText(FileNumber destination, std::string_view text) {
  PrintItem(destination, text);
}

void PrintNumber(FileNumber destination, int16_t x) {
  std::string item;  // short enough to need no allocation
  AppendNumberText(item, x);
  item += ' ';
  PrintItem(destination, item);
}

void PrintNumber(FileNumber destination, float x) {
  PrintItem(destination, NumberToText(x) + ' ');
}

void PrintNumber(FileNumber destination, double x) {
  PrintItem(destination, NumberToText(x) + ' ');
}

void EndPrintLine(FileNumber destination) {
  if (destination == Console) {
    console::EndLine();
  } else {
    OpenFileIn(destination, FileMode::Writing).writer->Append("\r\n");
  }
}

void CloseFile(FileNumber number) {
  if (FindOpenFile(number) == nullptr) return;
  // The number is free again whatever the close brings.
  std::unique_ptr<OpenFileRecord> record = std::move(FileTable()[static_cast<size_t>(number)]);
  if (record->mode == FileMode::Writing) record->writer->Commit();
}

void CloseAllFiles() {
  for (auto& record : FileTable()) record.reset();
  console::Flush();
}

void FlushConsole() {
  console::Flush();
}

void EndWithCheckLine(std::string_view message) {
  PrintText(Console, message);
  EndPrintLine(Console);
  EndProgram(kStatusCheckLine);
}

std::string CommandTail(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  tail.erase(0, tail.find_first_not_of(' '));
  return tail;
}

void CopyFile(std::string_view from, std::string_view to) {
  struct stat source_status;
  const std::unique_ptr<Reader> source = OpenReader(Resolve(from), source_status, true);
  const ResolvedName target = Resolve(to);
  if (target.exists && target.status.st_dev == source_status.st_dev &&
      target.status.st_ino == source_status.st_ino) {
    return;
  }
  CopyBytes(*source, target, source_status);
}

void UnshareFile(std::string_view name) {
  const ResolvedName resolved = Resolve(name);
  struct stat status;
  const std::unique_ptr<Reader> source = OpenReader(resolved, status, true);
  CopyBytes(*source, resolved, status);
}

bool LinkFile(std::string_view from, std::string_view to) {
  const ResolvedName source = Resolve(from);
  if (!source.exists) RaiseError(53);
  struct stat entry;
  if (fs::Lstat(source.path, &entry) != 0) RaiseFileError(errno);
  // The data must have this one name, reached without a link, for the new
  // name to become its only one once the source is replaced.
  if (!S_ISREG(entry.st_mode) || entry.st_nlink != 1) return false;
  const ResolvedName target = Resolve(to);
  if (target.exists) {
    if (S_ISDIR(target.status.st_mode)) RaiseError(75);
    if (!S_ISREG(target.status.st_mode)) return false;
    if (target.status.st_dev == entry.st_dev && target.status.st_ino == entry.st_ino) return true;
  }
  const std::string target_path = WriteTarget(target);
  if (target.exists && fs::Access(target_path, W_OK) != 0) RaiseFileError(errno);

  const int fd = fs::Open(source.path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) RaiseFileError(errno);
  const DescriptorCloser closer{fd};
  struct stat opened;
  if (fs::Fstat(fd, &opened) != 0) RaiseFileError(errno);
  if (opened.st_dev != entry.st_dev || opened.st_ino != entry.st_ino) return false;
  // The data become the backup's alone once the source is replaced: they
  // must be on the disk before that (the copy would synchronise its own).
  if (fs::Fsync(fd) != 0) RaiseFileError(errno);

  bool refused = false;
  const Temporary temporary = MakeTemporary(target_path, [&](const std::string& path) {
    if (fs::Link(source.path, path) == 0) return true;
    // No link across file systems, or on one that has none, or beyond the
    // file's limit of links: the caller copies instead.
    refused = errno == EXDEV || errno == EPERM || errno == EMLINK || errno == EOPNOTSUPP ||
              errno == ENOSYS;
    return false;
  });
  if (temporary.slot < 0) {
    if (refused) return false;
    RaiseFileError(errno);
  }
  const int error = fs::Rename(temporary.path, target_path) == 0 ? 0 : errno;
  if (error != 0) fs::UnlinkQuietly(temporary.path);
  fs::ReleaseTemporary(temporary.slot);
  if (error != 0) RaiseFileError(error);
  return true;
}

bool SameFile(std::string_view a, std::string_view b) {
  try {
    const ResolvedName first = Resolve(a);
    const ResolvedName second = Resolve(b);
    return first.exists && second.exists && first.status.st_dev == second.status.st_dev &&
           first.status.st_ino == second.status.st_ino;
  } catch (const NumberedError& error) {
    // A bad name, or one through a missing directory, reaches no file; a
    // failure of the file system is no answer.
    if (error.number() == 64 || error.number() == 76) return false;
    throw;
  }
}

std::string ResolveFileName(std::string_view name) {
  return Resolve(name).path;
}

}  // namespace qm
