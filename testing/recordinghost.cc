/*
 * Plays the program around a procedure by turning its requests into lines of text, while the
 * fixture runs the procedure in a scratch folder and reduces its end to an Outcome. A test puts
 * its input files, passes the procedure to Run, then compares the Outcome, the recorded events and
 * the files left behind. File names are relative, so they depend on the current directory that
 * SetUp sets.
 */
#include "testing/recordinghost.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/errors.h"
#include "files/linefiles.h"

namespace qm::testing {

namespace stdfs = std::filesystem;

// ProcedureDisplay stands before EngineHost in the base list, so it is already constructed when
// its address is handed on here.
RecordingHost::RecordingHost(bool interactive)
    : EngineHost(interactive ? InteractiveVariant(nullptr, this) : ToolVariant(nullptr)) {}

void RecordingHost::InstallErrorHandler() {
  events.push_back("handler");
  // The request is recorded before the hook runs, so the event stays in the list even when the
  // hook throws.
  if (on_install) on_install();
}

void RecordingHost::SetLineMark(int16_t mark) {
  events.push_back("mark " + std::to_string(mark));
}

int16_t RecordingHost::ShowMessageBox(std::string_view text, std::string_view caption,
                                      int16_t style) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%04x", static_cast<unsigned>(style));
  events.push_back("box " + std::string(caption) + " " + hex + ": " + std::string(text));
  return button;
}

void RecordingHost::ShowCountFileName(std::string_view name) {
  events.push_back("text " + std::to_string(name_field) + ": " + std::string(name));
}

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
  static const char* const kKinds[] = {"returned", "ended with status", "failed with error"};
  // The kind is the index, so kKinds must keep the order of the enum.
  out << kKinds[outcome.kind];
  if (outcome.kind != Outcome::Returned) out << " " << outcome.value;
  return out << ", console \"" << outcome.console << "\"";
}

Outcome ReturnedWith(std::string console) {
  return {Outcome::Returned, 0, std::move(console)};
}
Outcome EndedWith(int status, std::string console) {
  return {Outcome::Ended, status, std::move(console)};
}
Outcome FailedWith(int number) {
  return {Outcome::Failed, number, ""};
}

void ProcedureTest::SetUp() {
  folder_.emplace("qm-engine");
  current_.emplace(folder_->path());
}

void ProcedureTest::TearDown() {
  CloseAllFiles();
  // The process returns to its earlier directory before the scratch folder is removed, so it is
  // not left in a folder that is gone.
  current_.reset();
  folder_.reset();
}

void ProcedureTest::Put(const std::string& name, const std::string& bytes) {
  WriteFile(name, bytes);
}

std::string ProcedureTest::Get(const std::string& name) {
  return ReadFile(name);
}

std::vector<std::string> ProcedureTest::Names() {
  std::vector<std::string> names;
  for (const stdfs::directory_entry& entry : stdfs::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

Outcome ProcedureTest::Run(const std::function<void()>& body) {
  Outcome outcome;
  ::testing::internal::CaptureStdout();
  try {
    body();
  } catch (const ProgramEnd& end) {
    outcome.kind = Outcome::Ended;
    outcome.value = end.status();
  } catch (const NumberedError& error) {
    outcome.kind = Outcome::Failed;
    outcome.value = error.number();
  }
  // Both calls come before the capture ends, so output they release still counts as the
  // procedure's console, however the body ended.
  CloseAllFiles();
  FlushConsole();
  outcome.console = ::testing::internal::GetCapturedStdout();
  return outcome;
}

std::string NumberedEntries(int n, int first) {
  std::string text;
  char line[32];
  for (int i = first; i < first + n; ++i) {
    // The number is padded to five digits: n = 2 and first = 7 give W00007 and W00008.
    std::snprintf(line, sizeof line, "W%05d, 1\r\n", i);
    text += line;
  }
  return text;
}

}  // namespace qm::testing
