/*
 * Decides which window platforms are worth trying by connecting to the display servers' Unix
 * sockets and closing again at once, with nothing sent. ChooseDisplay drives it: it reads the
 * variables through the Environment callback, asks XDisplayReachable and WaylandReachable, and
 * gathers either platforms or reasons. An empty variable counts as unset throughout. No state is
 * kept between calls, so an answer holds only for the moment of the probe.
 */
#include "bridge/window/displayprobe.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <vector>

namespace qm {

namespace {

// Connects to the Unix socket `path` (abstract when it begins with NUL).
bool SocketAnswers(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The >= keeps one byte of sun_path for the terminating NUL of a file system path.
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // An abstract name is compared over its whole given length, so it gets no trailing NUL; counting
  // one would address a different socket. A file system path counts its terminator.
  socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() +
                                            (path[0] == '\0' ? 0 : 1));
  bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  ::close(fd);
  return answers;
}

// Empty pieces are dropped: "a;;b;" gives "a" and "b", and ";" gives nothing.
std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    std::string part(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (!part.empty()) parts.push_back(part);
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

XDisplayName ParseXDisplay(std::string_view display) {
  XDisplayName name;
  // The last colon separates the number, so a host may itself contain colons.
  size_t colon = display.rfind(':');
  if (colon == std::string_view::npos) return name;
  std::string_view host = display.substr(0, colon);
  std::string_view rest = display.substr(colon + 1);
  // "::" marks a DECnet node; "host/unix" names the transport.
  if (!host.empty() && host.back() == ':') return name;
  size_t slash = host.find('/');
  std::string_view transport;
  if (slash != std::string_view::npos) {
    transport = host.substr(slash + 1);
    host = host.substr(0, slash);
  }
  std::string_view number = rest.substr(0, rest.find('.'));
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), name.number);
  // The whole text must be digits: ":7x" stops before the end, and ":-1" parses but is negative.
  // The number may already be written when valid stays false, so check valid first.
  if (number.empty() || error != std::errc() || end != number.data() + number.size() ||
      name.number < 0) {
    return name;
  }
  name.valid = true;
  name.host = std::string(host);
  // "host/unix:3" is local through its transport although its host is "host".
  name.local = host.empty() || host == "unix" || transport == "unix";
  return name;
}

bool XDisplayReachable(std::string_view display, const std::string& socket_folder) {
  XDisplayName name = ParseXDisplay(display);
  if (!name.valid) return false;
  if (!name.local) return true;
  std::string path = socket_folder + "/X" + std::to_string(name.number);
  // The count constructor is needed, since a plain "\0" literal would convert to an empty string.
  // Display :7 tries the abstract name first, then the file X7.
  return SocketAnswers(std::string(1, '\0') + path) || SocketAnswers(path);
}

bool WaylandReachable(const Environment& environment) {
  std::string display = environment("WAYLAND_DISPLAY");
  if (display.empty()) return false;
  if (display[0] != '/') {
    std::string runtime = environment("XDG_RUNTIME_DIR");
    // A bare name cannot be resolved without the runtime folder.
    if (runtime.empty()) return false;
    display = runtime + "/" + display;
  }
  return SocketAnswers(display);
}

DisplayChoice ChooseDisplay(const Environment& environment, const std::string& x_socket_folder) {
  DisplayChoice choice;
  std::string display = environment("DISPLAY");
  auto x_answers = [&] { return XDisplayReachable(display, x_socket_folder); };
  auto no_x = [&] {
    return display.empty() ? std::string("DISPLAY is not set")
                           : "no X server answers at DISPLAY=" + display;
  };
  auto no_wayland = [&] {
    return "no Wayland compositor answers at WAYLAND_DISPLAY=" + environment("WAYLAND_DISPLAY");
  };
  std::vector<std::string> platforms, reasons;

  std::string requested = environment("QT_QPA_PLATFORM");
  if (!requested.empty()) {
    for (const std::string& entry : Split(requested, ';')) {
      std::string platform = entry.substr(0, entry.find(':'));
      // Only xcb and names beginning with "wayland" are probed; other platforms pass unchecked.
      // The options after ":" are cut for this comparison but kept in the entry pushed below.
      if (platform == "xcb" && !x_answers()) {
        reasons.push_back(no_x());
      } else if (platform.rfind("wayland", 0) == 0 && !WaylandReachable(environment)) {
        reasons.push_back(no_wayland());
      } else {
        platforms.push_back(entry);
      }
    }
    if (platforms.empty() && reasons.empty()) reasons.push_back("QT_QPA_PLATFORM names nothing");
  } else {
    bool wayland_set = !environment("WAYLAND_DISPLAY").empty();
    bool x_set = !display.empty();
    bool wayland = wayland_set && WaylandReachable(environment);
    bool x = x_set && x_answers();
    // Reasons are gathered even if the other system answers, but they are used only when no
    // platform is left.
    if (wayland_set && !wayland) reasons.push_back(no_wayland());
    if (x_set && !x) reasons.push_back(no_x());
    if (!wayland_set && !x_set) reasons.push_back("DISPLAY is not set");
    bool wayland_first = environment("XDG_SESSION_TYPE") == "wayland";
    // Wayland goes in on one side of xcb or the other, never both: "wayland;xcb" in a Wayland
    // session, otherwise "xcb;wayland".
    if (wayland && wayland_first) platforms.push_back("wayland");
    if (x) platforms.push_back("xcb");
    if (wayland && !wayland_first) platforms.push_back("wayland");
  }

  if (platforms.empty()) {
    for (const std::string& r : reasons) {
      if (!choice.reason.empty()) choice.reason += ", ";
      choice.reason += r;
    }
    return choice;
  }
  choice.reachable = true;
  for (const std::string& p : platforms) {
    if (!choice.platforms.empty()) choice.platforms += ';';
    choice.platforms += p;
  }
  return choice;
}

}  // namespace qm
