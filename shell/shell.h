// The whole run of quillmere on a bridge connection.
#pragma once

#include "shell/startup.h"

namespace qm {

// Connects, starts up and runs the main loop; after Yes to the exit
// question closes the connection and returns 0.  A numbered error is
// reported here, while the connection still stands: by the shared error
// handler (its box; status 2) once an engine procedure has put it in force,
// otherwise by the report without a handler (status 2).  A ProgramEnd
// (check lines, a refused connection) passes through.
int RunShell(const BridgeOpener& open);

// RunShell as the program's whole life (RunToEnd, run/runmain.h): a
// ProgramEnd gives its status, and every file is closed at the end.  A
// failure to write the console ends it with one line on standard error and
// status 2.  Returns the exit status.
int RunQuillmere(const BridgeOpener& open);

}  // namespace qm
