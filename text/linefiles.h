// Numbered line files, printed output and the command tail.
//
// Files are named by small integers (the programs use 1).  A file opened for
// reading is read through a 128-byte read-ahead block and taken line by line:
// CR LF, CR alone and LF alone each end a line (a CR followed by LF is one
// line end, also across a block boundary), and Ctrl-Z ends the data.  A file
// opened for writing is written to a temporary file beside its target and
// renamed over the target when it is closed, so a run that fails leaves every
// existing file as it was and no partly written one; the new file keeps the
// permission bits, and where the caller may set them the owner and group, of
// the file it replaces.  A symbolic link is written through, except one the
// kernel's rule for protected links would not follow.  Names are resolved
// against the directories without regard to letter case; "\" separates
// directories as well as "/".
//
// Printing goes to a destination: the console (standard output) or the number
// of a file opened for writing.  Every line the system writes ends in CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

using FileNumber = int16_t;

// The destination of printed output that is not a file.
inline constexpr FileNumber Console = 0;

enum class FileMode { Reading, Writing };

// Opens `name` under `number` (1 to 255).  Errors: 52 a number outside that
// range, 55 number already open, 64 bad name (also one with an entry longer
// than 255 bytes or a whole longer than 4095), 53 missing file to read, and
// the file-system errors (57, 61, 67, 68, 70, 75, 76).
void OpenFile(FileNumber number, std::string_view name, FileMode mode);

// The next line of a file opened for reading, without its line end.
// Errors: 52 not open, 54 opened for writing, 62 no data left, 15 too long.
std::string ReadLine(FileNumber number);
// The same into `line`, reusing its storage.
void ReadLine(FileNumber number, std::string& line);
// The same as a view, valid until the file is next read or closed (the form
// for hot loops: a line that lies whole in the read-ahead block is not
// copied).
std::string_view ReadLineView(FileNumber number);

// True when no byte is left or the next byte is Ctrl-Z.  Consumes nothing.
bool AtEndOfData(FileNumber number);

void PrintText(FileNumber destination, std::string_view text);
// NumberToText of x followed by one blank.
void PrintNumber(FileNumber destination, int16_t x);
void PrintNumber(FileNumber destination, float x);
void PrintNumber(FileNumber destination, double x);
// CR LF.
void EndPrintLine(FileNumber destination);

// Closes the file; a file opened for writing then replaces its target.
// A number that is not open is ignored.
void CloseFile(FileNumber number);

// Closes every open file at the end of a program.  A file still open for
// writing was not finished: its temporary is removed and its target keeps
// what it held.  Flushes the console.
void CloseAllFiles();

// Writes pending console output to standard output.
void FlushConsole();

// Prints a check line on the console (the message and the line end) and
// ends the program with status 1.
[[noreturn]] void EndWithCheckLine(std::string_view message);

// The program's arguments joined with single blanks, leading blanks removed.
std::string CommandTail(int argc, const char* const* argv);

// Copies `from` to `to` byte for byte, replacing `to` whole; does nothing when
// both names reach the same file.  The copy takes the permission bits of
// `from` and, where the caller may set them, its owner and group.  Only a
// regular file is copied: anything else is error 75, before a byte is
// written.  Raises the errors of OpenFile.
void CopyFile(std::string_view from, std::string_view to);

// Makes `to` a further name of the data of `from`, replacing `to` whole,
// where that can stand for a copy once `from` is replaced by a new file:
// `from` is a regular file with no other name, not reached through a link,
// and on the file system of `to`.  False, with nothing changed, where it
// cannot (the caller copies instead).  Raises the errors of OpenFile.
bool LinkFile(std::string_view from, std::string_view to);

// Replaces `name` by a copy of its own bytes, with its rights, so that it no
// longer shares its data with another name.
void UnshareFile(std::string_view name);

// True when both names reach one existing file (after the case-insensitive
// resolution of names).  A bad name reaches no file; other failures of the
// file system are raised.
bool SameFile(std::string_view a, std::string_view b);

// Resolves `name` as OpenFile does, without opening it: the path of the
// existing file it reaches, or the path a new file would get.  Raises 64 for
// a bad name and 76 for a missing directory.
std::string ResolveFileName(std::string_view name);

}  // namespace qm
