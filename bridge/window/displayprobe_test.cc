/*
 * Exercises the parsing of X display names and the choice of platforms against real Unix sockets
 * rather than mocks. The fixture binds listening sockets in a scratch folder, which serves both as
 * the X socket folder and as XDG_RUNTIME_DIR, so the desktop running the tests has no say in those
 * paths. A test first listens on the names it needs, then passes a map of variables through the
 * fixture, which wraps it as the environment the probe reads.
 */
#include "bridge/window/displayprobe.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "testing/testing.h"

namespace qm {
namespace {

TEST(ParseXDisplayTest, DisplayNames) {
  struct Case {
    const char* display;
    bool valid;
    bool local;
    int number;
  };
  // A host does not by itself make a display remote: "host/unix:3" counts as local, while
  // "localhost:10.0" does not. The screen after the dot is accepted but not part of the number, so
  // ":1.0" gives 1.
  const Case cases[] = {
      {":0", true, true, 0},          {":1.0", true, true, 1},
      {"unix:12", true, true, 12},    {"localhost:10.0", true, false, 10},
      {"host/unix:3", true, true, 3}, {"192.168.1.2:0", true, false, 0},
      {"", false, false, 0},          {"x", false, false, 0},
      {":", false, false, 0},         {":abc", false, false, 0},
      {"node::0", false, false, 0},   {":-1", false, false, 0},
  };
  for (const Case& c : cases) {
    XDisplayName name = ParseXDisplay(c.display);
    EXPECT_EQ(name.valid, c.valid) << c.display;
    // For a rejected name the other columns are only fillers and are not compared.
    if (!c.valid) continue;
    EXPECT_EQ(name.local, c.local) << c.display;
    EXPECT_EQ(name.number, c.number) << c.display;
  }
}

// A folder of sockets standing in for the X servers' and the compositor's.
class ChooseDisplayTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (int fd : sockets_) ::close(fd);
  }

  void Listen(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zeroed and the copy stops one byte short, so the path stays terminated.
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    sockets_.push_back(fd);
  }

  DisplayChoice Choose(std::map<std::string, std::string> variables) {
    variables["XDG_RUNTIME_DIR"] = dir_;
    // Capturing by reference is enough because the map outlives the call below. An unset variable
    // reads as an empty text.
    Environment environment = [&variables](const char* name) {
      auto it = variables.find(name);
      return it == variables.end() ? std::string() : it->second;
    };
    return ChooseDisplay(environment, dir_);
  }

  testing::ScratchFolder scratch_{"qm_probe"};
  const std::string dir_ = scratch_.path();
  std::vector<int> sockets_;
};

TEST_F(ChooseDisplayTest, PlatformsThatAnswerAreTriedInOrder) {
  Listen(dir_ + "/X7");
  Listen(dir_ + "/wayland-1");
  struct Case {
    std::map<std::string, std::string> variables;
    bool reachable;
    const char* platforms_or_reason;
  };
  // Only X7 and wayland-1 listen. So ":8" drops xcb from the result, and a platform named in
  // QT_QPA_PLATFORM is not replaced by another: wayland with wayland-9 fails although ":7"
  // answers.
  const Case cases[] = {
      {{{"QT_QPA_PLATFORM", "offscreen"}}, true, "offscreen"},
      {{{"QT_QPA_PLATFORM", "vnc:size=800x600"}}, true, "vnc:size=800x600"},
      {{{"DISPLAY", ":7"}}, true, "xcb"},
      {{{"DISPLAY", ":7.0"}, {"QT_QPA_PLATFORM", "xcb"}}, true, "xcb"},
      {{{"WAYLAND_DISPLAY", "wayland-1"}}, true, "wayland"},
      {{{"DISPLAY", ":7"}, {"WAYLAND_DISPLAY", "wayland-1"}}, true, "xcb;wayland"},
      {{{"DISPLAY", ":7"}, {"WAYLAND_DISPLAY", "wayland-1"}, {"XDG_SESSION_TYPE", "wayland"}},
       true,
       "wayland;xcb"},
      {{{"DISPLAY", ":8"}, {"WAYLAND_DISPLAY", "wayland-1"}}, true, "wayland"},
      {{{"DISPLAY", "remote.example:0"}}, true, "xcb"},  // taken on trust
      {{{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":7"}}, true, "xcb"},
      {{}, false, "DISPLAY is not set"},
      {{{"DISPLAY", ":8"}}, false, "no X server answers at DISPLAY=:8"},
      {{{"DISPLAY", "nonsense"}}, false, "no X server answers at DISPLAY=nonsense"},
      {{{"QT_QPA_PLATFORM", "xcb"}}, false, "DISPLAY is not set"},
      {{{"WAYLAND_DISPLAY", "wayland-9"}},
       false,
       "no Wayland compositor answers at WAYLAND_DISPLAY=wayland-9"},
      {{{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-9"}, {"DISPLAY", ":7"}},
       false,
       "no Wayland compositor answers at WAYLAND_DISPLAY=wayland-9"},
  };
  for (const Case& c : cases) {
    DisplayChoice choice = Choose(c.variables);
    std::string context;
    for (const auto& [name, value] : c.variables) context += name + "=" + value + " ";
    EXPECT_EQ(choice.reachable, c.reachable) << context;
    EXPECT_EQ(c.reachable ? choice.platforms : choice.reason, c.platforms_or_reason) << context;
  }
}

TEST_F(ChooseDisplayTest, ASocketWithoutAServerDoesNotAnswer) {
  Listen(dir_ + "/X3");
  ::close(sockets_.back());
  // Forgetting the closed descriptor keeps TearDown from closing it twice. The socket's file stays
  // in the folder, so ":3" tests a file nobody listens on and ":4" a missing one.
  sockets_.pop_back();
  EXPECT_FALSE(XDisplayReachable(":3", dir_));
  EXPECT_FALSE(XDisplayReachable(":4", dir_));
}

}  // namespace
}  // namespace qm
