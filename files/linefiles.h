// Numbered line files and printed output: the file table.
//
// Files are named by small integers (the programs use 1).  A file opened for
// reading is read through a 64 KiB read-ahead block and taken line by line
// (blockreader.h): CR LF, CR alone and LF alone each end a line (a CR
// followed by LF is one line end, also across a block boundary), and Ctrl-Z
// ends the data.  A file opened for writing is written to a temporary file
// beside its target and renamed over the target when it is closed
// (replacingwriter.h), so a run that fails leaves every existing file as it
// was and no partly written one; the new file keeps the permission bits, and
// where the caller may set them the owner and group, of the file it
// replaces.  A symbolic link is written through, except one the kernel's
// rule for protected links would not follow.  Names are resolved against the
// directories without regard to letter case (names.h); "\" separates
// directories as well as "/".
//
// Printing goes to a destination: the console (standard output) or the number
// of a file opened for writing.  Every line the system writes ends in CR LF.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "files/blockreader.h"
#include "files/names.h"

namespace qm {

using FileNumber = int16_t;

// The destination of printed output that is not a file.
inline constexpr FileNumber Console = 0;

enum class FileMode { Reading, Writing };

// Opens `name` under `number` (1 to 255).  Errors: kBadFileNumber a number
// outside that range, kFileAlreadyOpen number already open, kBadFileName bad
// name (also one with an entry longer than 255 bytes or a whole longer than
// 4095), kFileNotFound missing file to read, and the file-system errors
// (kDeviceIOError, kDiskFull, kTooManyFiles, kDeviceUnavailable,
// kWriteProtected, kAccessDenied, kPathNotFound).
void OpenFile(FileNumber number, std::string_view name, FileMode mode);
// The same for a name resolved before; its error, if it has one, is raised
// after the number's.
void OpenFile(FileNumber number, const ResolvedName& name, FileMode mode);

// The next line of a file opened for reading, without its line end.
// Errors: kBadFileNumber not open, kBadFileMode opened for writing,
// kInputPastEnd no data left, kTextTooLong too long.
std::string ReadLine(FileNumber number);
// The same into `line`, reusing its storage.
void ReadLine(FileNumber number, std::string& line);
// The same as a view, valid until the file is next read or closed (the form
// for hot loops: a line that lies whole in the read-ahead block is not
// copied).
std::string_view ReadLineView(FileNumber number);

// True when no byte is left or the next byte is Ctrl-Z.  Consumes nothing.
bool AtEndOfData(FileNumber number);

// The reader of a file opened for reading, for loops that take every line
// (errors as ReadLine's): its AtEndOfData and ReadLineView are those above,
// without looking the file up for each line.  Valid until the file is closed.
BlockReader& LineReader(FileNumber number);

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

// Closes the file `number` opened for writing: once its new content is whole
// on the disk, `just_before` runs, and then the file replaces its target,
// with the signals that would end the program held back across both.  Errors
// as CloseFile's, and those of `just_before`.
void CloseFile(FileNumber number, const std::function<void()>& just_before);

// Closes every open file at the end of a program.  A file still open for
// writing was not finished: its temporary is removed and its target keeps
// what it held.  Flushes the console.
void CloseAllFiles();

// Writes pending console output to standard output.
void FlushConsole();

}  // namespace qm
