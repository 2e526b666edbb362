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

namespace qm::fs {

// --- counted calls ---

int Open(const std::string& path, int flags, mode_t mode = 0);
ssize_t Read(int fd, void* data, size_t size);
ssize_t Write(int fd, const void* data, size_t size);
int Close(int fd);
int Fsync(int fd);
int Fstat(int fd, struct stat* st);
int Fchmod(int fd, mode_t mode);
int Fchown(int fd, uid_t owner, gid_t group);
int Stat(const std::string& path, struct stat* st);
int Lstat(const std::string& path, struct stat* st);
int Access(const std::string& path, int how);
// The text of the symbolic link `path`; false with errno set on failure.
bool ReadLink(const std::string& path, std::string& target);
// Makes `to` a hard link to `from` (a symbolic link `from` is not followed).
int Link(const std::string& from, const std::string& to);
int Rename(const std::string& from, const std::string& to);
int Unlink(const std::string& path);
// The type of an entry as its directory lists it, without a look at the
// entry itself: a link is listed as a link, and some file systems list no
// types at all.
enum class ListedType { kRegularFile, kLink, kOther, kUnknown };
// Calls `visit` with the name and the listed type of each entry of the
// directory `path` ("" is the current directory); false with errno set when
// the directory cannot be listed.
bool ListDirectory(const std::string& path,
                   const std::function<void(std::string_view, ListedType)>& visit);

// --- cleanup calls (not counted: they have no failure a caller could act on) ---

void CloseQuietly(int fd);
void UnlinkQuietly(const std::string& path);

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

}  // namespace qm::testing
