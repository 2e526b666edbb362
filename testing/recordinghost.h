// What the tests of the count-file procedures share: a host that records
// what a procedure asks of its program, and a fresh folder to work in (the
// shared helpers of testing/testing.h).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/host.h"
#include "testing/testing.h"

namespace qm::testing {

// Records every request as one line of text, in order: "handler",
// "mark 101", "box <caption> <style in hex>: <text>", "text <field>: <name>".
// It describes the interactive program's variant, with itself as the
// display, or the tools', with none, as quillmere and the tools do; no
// handler is put in force.
class RecordingHost : public ProcedureDisplay, public EngineHost {
 public:
  explicit RecordingHost(bool interactive);

  void InstallErrorHandler() override;
  void SetLineMark(int16_t mark) override;
  int16_t ShowMessageBox(std::string_view text, std::string_view caption, int16_t style) override;
  void ShowCountFileName(std::string_view name) override;

  std::vector<std::string> events;
  std::function<void()> on_install;  // runs when the handler is installed
  int16_t button = 7;                // the button every box returns (No)
  int16_t name_field = 0;            // the field a count file's name is shown in
};

// How a procedure run ended.
struct Outcome {
  enum Kind { Returned, Ended, Failed } kind = Returned;
  int value = 0;        // the exit status (Ended) or the error number (Failed)
  std::string console;  // what it printed

  bool operator==(const Outcome&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Outcome& outcome);

Outcome ReturnedWith(std::string console = "");
Outcome EndedWith(int status, std::string console);
Outcome FailedWith(int number);

// Each test runs in a fresh empty folder, the current directory; the files
// a failed procedure left open are closed afterwards.
class ProcedureTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static void Put(const std::string& name, const std::string& bytes);
  static std::string Get(const std::string& name);
  static std::vector<std::string> Names();  // the folder's entries, sorted

  // Runs `body`, catching how it ends, with the console captured.
  static Outcome Run(const std::function<void()>& body);

 private:
  std::optional<ScratchFolder> folder_;
  std::optional<CurrentFolder> current_;
};

// n entry lines "W00000, 1" ... with distinct words.
std::string NumberedEntries(int n, int first = 0);

}  // namespace qm::testing
