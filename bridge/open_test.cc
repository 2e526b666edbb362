#include "bridge/open.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace qm {
namespace {

namespace fs = std::filesystem;

class OpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char path[] = "/tmp/qm_open_XXXXXX";
    ASSERT_NE(mkdtemp(path), nullptr);
    dir_ = path;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::unique_ptr<Bridge> Open() {
    Environment environment = [this](const char* name) {
      auto it = variables_.find(name);
      return it == variables_.end() ? std::string() : it->second;
    };
    return OpenBridgeFrom(environment, errors_, "QLM", 1);
  }

  std::string dir_;
  std::map<std::string, std::string> variables_;
  std::ostringstream errors_;
};

TEST_F(OpenTest, WithoutScriptOrDisplayTheConnectionIsRefusedWithOneLine) {
  variables_ = {{"QLM_SCRIPT", ""}, {"DISPLAY", ""}};  // empty counts as unset
  std::unique_ptr<Bridge> bridge = Open();
  EXPECT_EQ(bridge->BridgeStatus(), 1);
  EXPECT_EQ(bridge->CreateWindow("Quillmere", 0, 0, 639, 479), 0);
  EXPECT_EQ(errors_.str(),
            "quillmere: no display to open a window on; set DISPLAY (or "
            "QT_QPA_PLATFORM=offscreen), or QLM_SCRIPT to run a script\n");
}

TEST_F(OpenTest, ScriptCounterpartWhenQlmScriptNamesAScript) {
  std::ofstream(dir_ + "/demo.qls") << "close\nyes\n";
  variables_ = {{"QLM_SCRIPT", dir_ + "/demo.qls"},
                {"QLM_TRANSCRIPT", dir_ + "/demo.log"},
                {"DISPLAY", ":0"}};
  {
    std::unique_ptr<Bridge> bridge = Open();
    EXPECT_EQ(bridge->BridgeStatus(), 0);
    BridgeMessage m;
    bridge->BridgePeekMessage(m);
    EXPECT_EQ(m.message, WM_SYSCOMMAND);
    EXPECT_EQ(bridge->MessageBox(0, "Bye?", "Goodbye Message", MB_TASKMODAL + MB_YESNO), IDYES);
    bridge->BridgeClose();
  }
  std::ifstream log(dir_ + "/demo.log");
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_EQ(text.str(),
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
  std::ofstream(dir_ + "/ok.qls") << "close\n";
  const Case cases[] = {
      {dir_ + "/missing.qls", "",
       "quillmere: cannot read the script \"" + dir_ + "/missing.qls\" named by QLM_SCRIPT: "},
      {dir_ + "/ok.qls", dir_ + "/no/such/dir.log",
       "quillmere: cannot write the transcript \"" + dir_ +
           "/no/such/dir.log\" named by QLM_TRANSCRIPT: "},
  };
  for (const Case& c : cases) {
    errors_.str("");
    variables_ = {{"QLM_SCRIPT", c.script}, {"QLM_TRANSCRIPT", c.transcript}};
    std::unique_ptr<Bridge> bridge = Open();
    EXPECT_EQ(bridge->BridgeStatus(), 1);
    std::string error = errors_.str();
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1);
  }
}

#if !QM_HAVE_WINDOW_BRIDGE
TEST_F(OpenTest, ADisplayWithoutTheWindowCounterpartRefuses) {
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
