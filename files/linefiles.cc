// Numbered line files and printed output: the file table.

#include "files/linefiles.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/strings.h"
#include "files/blockreader.h"
#include "files/console.h"
#include "files/replacingwriter.h"

namespace qm {

namespace {

constexpr FileNumber kHighestFileNumber = 255;

struct OpenFileRecord {
  FileMode mode;
  std::unique_ptr<BlockReader> reader;      // mode Reading
  std::unique_ptr<ReplacingWriter> writer;  // mode Writing
};

// The open files of the program, by number.  At program exit any writer
// still open removes its temporary.
std::array<std::unique_ptr<OpenFileRecord>, kHighestFileNumber + 1>& FileTable() {
  // One slot more than the highest number lets a file number index the table directly. Slot 0
  // stays empty, since OpenFile refuses 0, the console's number.
  static std::array<std::unique_ptr<OpenFileRecord>, kHighestFileNumber + 1> table;
  return table;
}

OpenFileRecord* FindOpenFile(FileNumber number) {
  // The range check must come before the index: -1 cast to size_t would land far outside the
  // table. A number out of range looks the same to callers as one that is not open.
  if (number < 1 || number > kHighestFileNumber) return nullptr;
  return FileTable()[static_cast<size_t>(number)].get();
}

// The open file `number` in `mode`: kBadFileNumber when it is not open,
// kBadFileMode in the other mode.
OpenFileRecord& OpenFileIn(FileNumber number, FileMode mode) {
  OpenFileRecord* record = FindOpenFile(number);
  if (record == nullptr) RaiseError(kBadFileNumber);
  // OpenFile fills only the reader or only the writer, so this check is what lets callers use the
  // pointer of their mode without testing it.
  if (record->mode != mode) RaiseError(kBadFileMode);
  return *record;
}

void PrintItem(FileNumber destination, std::string_view item) {
  // Console is 0, which the table lookup would refuse with kBadFileNumber, so it is branched off
  // first.
  if (destination == Console) {
    console::WriteItem(item);
  } else {
    OpenFileIn(destination, FileMode::Writing).writer->Append(item);
  }
}

}  // namespace

void OpenFile(FileNumber number, std::string_view name, FileMode mode) {
  // The overload called below makes both checks again; making them here keeps a name from being
  // resolved for a number that cannot be used.
  if (number < 1 || number > kHighestFileNumber) RaiseError(kBadFileNumber);
  if (FindOpenFile(number) != nullptr) RaiseError(kFileAlreadyOpen);
  OpenFile(number, ResolveName(name), mode);
}

void OpenFile(FileNumber number, const ResolvedName& name, FileMode mode) {
  if (number < 1 || number > kHighestFileNumber) RaiseError(kBadFileNumber);
  if (FindOpenFile(number) != nullptr) RaiseError(kFileAlreadyOpen);
  auto record = std::make_unique<OpenFileRecord>();
  record->mode = mode;
  if (mode == FileMode::Reading) {
    struct stat status;
    record->reader = OpenBlockReader(name, status);
  } else {
    record->writer = ReplacingWriter::Create(name);
  }
  // The record enters the table only once the file is open. When an open raises its error, the
  // record is destroyed on the way out and the number stays free.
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

BlockReader& LineReader(FileNumber number) {
  return *OpenFileIn(number, FileMode::Reading).reader;
}

void PrintText(FileNumber destination, std::string_view text) {
  PrintItem(destination, text);
}

void PrintNumber(FileNumber destination, int16_t x) {
  std::string item;  // short enough to need no allocation
  // The text holds a blank where a minus sign would stand: 12 gives " 12", and with the blank
  // added below " 12 ".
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
  // A reader needs no more than the destruction of its record at the end of this function.
  if (record->mode == FileMode::Writing) record->writer->Commit();
}

void CloseFile(FileNumber number, const std::function<void()>& just_before) {
  // The number is free again whatever the close brings.
  OpenFileIn(number, FileMode::Writing);
  // The check above is made for its errors: a number that is not open raises here instead of being
  // ignored, and a file open for reading stays in the table.
  std::unique_ptr<OpenFileRecord> record = std::move(FileTable()[static_cast<size_t>(number)]);
  // When Finish raises, neither `just_before` nor the replacement is reached.
  record->writer->Finish();
  record->writer->Place(just_before);
}

void CloseAllFiles() {
  // Destroying a writer without Commit is what abandons its file.
  for (auto& record : FileTable()) record.reset();
  console::Flush();
}

void FlushConsole() {
  console::Flush();
}

}  // namespace qm
