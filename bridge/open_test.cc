/*
 * Tests the choice of the counterpart by calling OpenBridgeFrom with a map in place of the
 * process's environment and a string stream in place of standard error. A test fills variables_,
 * calls Open() and checks BridgeStatus(), 0 for an open connection and 1 for a refused one, and
 * the text in errors_. The script cases also write files into a scratch folder and look at what is
 * left there afterwards.
 */
#include "bridge/open.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "testing/testing.h"

namespace qm {
namespace {

namespace stdfs = std::filesystem;

class OpenTest : public ::testing::Test {
 protected:
  std::unique_ptr<Bridge> Open() {
    // The lambda reads variables_ at the time of the call, and a name missing from the map gives
    // an empty text, as an unset variable does.
    Environment environment = [this](const char* name) {
      auto it = variables_.find(name);
      return it == variables_.end() ? std::string() : it->second;
    };
    // errors_ turns into an ErrorStream that holds a pointer to it; as a member of the fixture it
    // outlives the bridges, which the tests hold as locals.
    return OpenBridgeFrom(environment, errors_, "QLM", 1);
  }

  testing::ScratchFolder scratch_{"qm_open"};
  const std::string dir_ = scratch_.path();
  std::map<std::string, std::string> variables_;
  std::ostringstream errors_;
};

TEST_F(OpenTest, WithoutScriptOrDisplayTheConnectionIsRefusedWithOneLine) {
  variables_ = {{"QLM_SCRIPT", ""}, {"DISPLAY", ""}};  // empty counts as unset
  std::unique_ptr<Bridge> bridge = Open();
  EXPECT_EQ(bridge->BridgeStatus(), 1);
  // A refused connection still takes calls; the handle 0 tells that no window was made.
  EXPECT_EQ(bridge->CreateWindow("Quillmere", 0, 0, 639, 479), 0);
  EXPECT_EQ(errors_.str(),
            "quillmere: no display to open a window on; set DISPLAY (or "
            "QT_QPA_PLATFORM=offscreen), or QLM_SCRIPT to run a script\n");
}

TEST_F(OpenTest, ScriptCounterpartWhenQlmScriptNamesAScript) {
  testing::WriteFile(dir_ + "/demo.qls", "close\nyes\n");
  // DISPLAY is set as well, to show that a script is preferred to a display.
  variables_ = {{"QLM_SCRIPT", dir_ + "/demo.qls"},
                {"QLM_TRANSCRIPT", dir_ + "/demo.log"},
                {"DISPLAY", ":0"}};
  {
    // The block destroys the bridge before the transcript is read back.
    std::unique_ptr<Bridge> bridge = Open();
    EXPECT_EQ(bridge->BridgeStatus(), 0);
    BridgeMessage m;
    bridge->BridgePeekMessage(m);
    EXPECT_EQ(m.message, WM_SYSCOMMAND);
    EXPECT_EQ(bridge->MessageBox(0, "Bye?", "Goodbye Message", MB_TASKMODAL + MB_YESNO), IDYES);
    bridge->BridgeClose();
  }
  // The transcript shows constants as numbers: 274 is WM_SYSCOMMAND, 61536 is SC_CLOSE, 8196 is
  // MB_TASKMODAL + MB_YESNO (8192 + 4) and 6 is IDYES.
  EXPECT_EQ(testing::ReadFile(dir_ + "/demo.log"),
            "BridgeOpen(\"QLM\", 1)\n"
            "BridgeStatus() -> 0\n"
            "# 1: close\n"
            "BridgePeekMessage() -> 274, 61536, 0\n"
            "# 2: yes\n"
            "MessageBox(0, \"Bye?\", \"Goodbye Message\", 8196) -> 6\n"
            "BridgeClose()\n");
  EXPECT_EQ(errors_.str(), "");
}

TEST_F(OpenTest, UnreadableScriptOrUnwritableTranscriptRefuses) {
  struct Case {
    std::string script;
    std::string transcript;
    std::string error;
  };
  testing::WriteFile(dir_ + "/ok.qls", "close\n");
  stdfs::create_directory(dir_ + "/folder.qls");
  ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
  // An empty `reason` leaves the rest of the line open, as the check below compares the beginning
  // only.
  auto script_error = [this](const std::string& name, const std::string& reason) {
    return "quillmere: cannot read the script \"" + dir_ + name +
           "\" named by QLM_SCRIPT: " + reason;
  };
  auto transcript_error = [this](const std::string& name, const std::string& reason) {
    return "quillmere: cannot write the transcript \"" + dir_ + name +
           "\" named by QLM_TRANSCRIPT: " + reason;
  };
  const Case cases[] = {
      {dir_ + "/missing.qls", "", script_error("/missing.qls", "")},
      // Only a regular file is a script: a device or a FIFO never ends.
      {dir_ + "/folder.qls", "", script_error("/folder.qls", "Is a directory")},
      {"/dev/zero", "",
       "quillmere: cannot read the script \"/dev/zero\" named by QLM_SCRIPT: not a regular file"},
      {dir_ + "/fifo", "", script_error("/fifo", "not a regular file")},
      {dir_ + "/ok.qls", dir_ + "/no/such/dir.log", transcript_error("/no/such/dir.log", "")},
      {dir_ + "/ok.qls", dir_ + "/folder.qls", transcript_error("/folder.qls", "")},
      // Nobody reads the FIFO: refused at once rather than waited for.
      {dir_ + "/ok.qls", dir_ + "/fifo", transcript_error("/fifo", "")},
      {dir_ + "/ok.qls", dir_ + "/ok.qls", transcript_error("/ok.qls", "it is the script")},
  };
  for (const Case& c : cases) {
    errors_.str("");
    variables_ = {{"QLM_SCRIPT", c.script}, {"QLM_TRANSCRIPT", c.transcript}};
    std::unique_ptr<Bridge> bridge = Open();
    EXPECT_EQ(bridge->BridgeStatus(), 1);
    std::string error = errors_.str();
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1);
  }
}

// The transcript never replaces a resource script the program reads, also
// when its name matches that script's only without regard to case; a file
// made for the refused transcript goes again.
TEST_F(OpenTest, TheTranscriptIsNeverAResourceScript) {
  // The names below are relative, so that the search in "." finds qmmenu.rc.
  testing::CurrentFolder current(dir_);
  const std::string menu = "MainMenu MENU\nBEGIN\nEND\n";
  testing::WriteFile("qmmenu.rc", menu);
  testing::WriteFile("ok.qls", "close\n");
  for (const char* transcript : {"qmmenu.rc", "QMMenu.rc"}) {
    SCOPED_TRACE(transcript);
    errors_.str("");
    variables_ = {{"QLM_SCRIPT", "ok.qls"}, {"QLM_TRANSCRIPT", transcript}};
    EXPECT_EQ(Open()->BridgeStatus(), 1);
    const std::string error = errors_.str();
    EXPECT_NE(error.find(": it is the resource script \""), std::string::npos) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1);
    // The whole listing is compared: a file left behind under the name "QMMenu.rc" would show as a
    // third entry.
    EXPECT_EQ(scratch_.Entries(), (std::vector<std::string>{"ok.qls", "qmmenu.rc"}));
    EXPECT_EQ(testing::ReadFile("qmmenu.rc"), menu);
  }
}

#if !QM_HAVE_WINDOW_BRIDGE
TEST_F(OpenTest, ADisplayWithoutTheWindowCounterpartRefuses) {
  // One variable is set at a time, to show that it counts as a display by itself.
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    errors_.str("");
    variables_ = {{variable, "x"}};
    EXPECT_EQ(Open()->BridgeStatus(), 1);
    EXPECT_EQ(errors_.str(),
              "quillmere: this build has no window counterpart; set QLM_SCRIPT to run a script\n");
  }
}
#endif

}  // namespace
}  // namespace qm
