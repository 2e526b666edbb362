// Whether the desktop can be reached before the toolkit is asked to open it:
// the toolkit gives up with an abort when its window system is missing, so
// quillmere looks first and refuses the connection with a clear line
// instead.  Only the cheap, certain checks are made here (a local X server's
// or a Wayland compositor's socket answers); what cannot be seen from here
// (a remote X server, a missing plugin) is caught while the toolkit starts.
#pragma once

#include <string>
#include <string_view>

#include "bridge/open.h"

namespace qm {

// An X display name, [host]:N[.S].
struct XDisplayName {
  bool valid = false;
  bool local = false;  // no host, or "unix": a socket of this machine
  std::string host;
  int number = 0;
};
XDisplayName ParseXDisplay(std::string_view display);

// Whether the local X server of `display` accepts a connection on its socket
// in `socket_folder` (or the abstract socket of the same name).  Displays on
// other hosts are taken as reachable.
bool XDisplayReachable(std::string_view display, const std::string& socket_folder);

// Whether the Wayland compositor's socket WAYLAND_DISPLAY (a path, or a name
// in XDG_RUNTIME_DIR) accepts a connection.
bool WaylandReachable(const Environment& environment);

struct DisplayChoice {
  bool reachable = false;
  // The platforms to try, in order, separated by ";" (the toolkit's -platform).
  std::string platforms;
  // When not reachable: why, for the user.
  std::string reason;
};

// QT_QPA_PLATFORM when set (each of its platforms that can be reached);
// otherwise the X display of DISPLAY and the Wayland compositor of
// WAYLAND_DISPLAY that answer, Wayland first in a Wayland session.
DisplayChoice ChooseDisplay(const Environment& environment,
                            const std::string& x_socket_folder = "/tmp/.X11-unix");

}  // namespace qm
