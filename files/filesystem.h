// The platform layer under the line files: every call the line files make to
// the file system and to standard output, in one place.
//
// The file-system calls return as their system counterparts do (-1, or false,
// with errno set); interrupted calls are restarted.  Each counted call can be
// made to fail on purpose (see qm::testing below), so tests can show what a
// failing disk, a full disk or a vanished directory does to a run.
//
// The temporaries being written are registered with the process
// (run/temporaries.h), which removes them when a signal ends the program.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::fs {

// --- counted calls ---

int Open(const std::string& path, int flags, mode_t mode = 0);
ssize_t Read(int fd, void* data, size_t size);
// pread: from `offset`, the descriptor's own offset left as it is.
ssize_t ReadAt(int fd, void* data, size_t size, off_t offset);
ssize_t Write(int fd, const void* data, size_t size);
int Close(int fd);
// Devices and pipes, which cannot be synchronised, succeed.
int Fsync(int fd);
// lseek: the new offset, or -1 (ESPIPE for a pipe).
off_t Seek(int fd, off_t offset, int whence);
int Fstat(int fd, struct stat* st);
int Fchmod(int fd, mode_t mode);
int Fchown(int fd, uid_t owner, gid_t group);
int Fcntl(int fd, int command, int argument);
int Stat(const std::string& path, struct stat* st);
// The text of the symbolic link `path`; false with errno set on failure.
bool ReadLink(const std::string& path, std::string& target);

// --- counted calls relative to an open folder ---
//
// `folder` is a descriptor of a folder (O_PATH will do) or AT_FDCWD for the
// current one; `entry` is a name in it, or a path taken from it.  A folder
// once opened is never looked up again by its path, so a link or folder
// swapped in meanwhile cannot redirect what follows.

int OpenAt(int folder, const std::string& entry, int flags, mode_t mode = 0);
// fstatat: `flags` AT_SYMLINK_NOFOLLOW for a link itself, AT_EMPTY_PATH with
// an empty entry for `folder` itself.
int StatAt(int folder, const std::string& entry, struct stat* st, int flags);
int AccessAt(int folder, const std::string& entry, int how);
// The text of the symbolic link `entry` of `folder` (an empty entry: the link
// `folder` is open on, with O_PATH | O_NOFOLLOW); false with errno set.
bool ReadLinkAt(int folder, const std::string& entry, std::string& target);
// Makes `to` of `to_folder` a hard link to `from` of `from_folder` (a
// symbolic link `from` is linked itself, not followed).
int LinkAt(int from_folder, const std::string& from, int to_folder, const std::string& to);
// Makes `entry` of `folder` a hard link to the file open as `fd`, an
// unnamed file made with O_TMPFILE included: through the descriptor where
// the process may, otherwise through /proc/self/fd.  The file linked is the
// one open, whatever its old names reach meanwhile.
int LinkDescriptor(int fd, int folder, const std::string& entry);
int RenameAt(int from_folder, const std::string& from, int to_folder, const std::string& to);
// The type of an entry as its folder lists it, without a look at the entry
// itself: a link is listed as a link, and some file systems list no types
// at all.
enum class ListedType { kRegularFile, kLink, kOther, kUnknown };
// Calls `visit` with the name and the listed type of each entry of `folder`;
// false with errno set when the folder cannot be listed.
bool ListFolder(int folder, const std::function<void(std::string_view, ListedType)>& visit);

// --- counted calls on extended attributes (an access control list is one) ---

// The names of the extended attributes of the file open as `fd` (any
// descriptor, O_PATH too), each ended by a NUL; false with errno set.
bool ListAttributes(int fd, std::string& names);
// The value of attribute `name` of the file open as `fd`; false with errno set.
bool GetAttribute(int fd, const std::string& name, std::string& value);
int SetAttribute(int fd, const std::string& name, std::string_view value);
int RemoveAttribute(int fd, const std::string& name);

// --- cleanup calls (not counted: they have no failure a caller could act on) ---

void CloseQuietly(int fd);
void UnlinkAtQuietly(int folder, const std::string& entry);
// A descriptor (O_PATH) that holds the entry `entry` of `folder` open, so
// that its data outlive its name for a while; -1 where none is to be had.
int HoldQuietly(int folder, const std::string& entry);

// --- the process ---

// The process's id, which makes the names of its temporaries unique.
long ProcessId();
// The user the process acts as (for access to files).
uid_t UserId();

// --- standard output ---

// Writes all of `data` to standard output; 0, or the errno of the failure.
int WriteStandardOutput(const char* data, size_t size);
// Writes all of `data` to standard error, the last place left to report a
// failure: its own failures go unreported.
void WriteStandardError(const char* data, size_t size);
bool StandardOutputIsTerminal();
// The terminal's width in columns, 0 when it is not known.
int TerminalWidth();

}  // namespace qm::fs

namespace qm::testing {

// Starts counting the counted calls above from zero and makes call number
// `k` (1 for the next one) fail with `error_number` instead of reaching the
// system.  k <= 0 makes no call fail.
void FailFileSystemCall(int k, int error_number);
// The counted calls made since the last FailFileSystemCall.
int FileSystemCallCount();

// Appends the name of each counted call from now on to `record` ("RenameAt
// .X.qmtmp.1", with the entry or path it takes), until called with nullptr.
void RecordFileSystemCalls(std::vector<std::string>* record);

// Makes the folders refuse unnamed files (O_TMPFILE), as file systems that
// have none do, until called with false.
void RefuseUnnamedFiles(bool refuse);

}  // namespace qm::testing
