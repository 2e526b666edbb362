// The temporaries the process is writing, and the signals that would end it.
//
// The file layer registers each temporary file before it exists and
// releases it once it is renamed into place or removed.  When a signal whose
// default action ends the program arrives, the registered files are removed
// and the program then ends by that same signal; a signal the program was
// started with ignored stays ignored.  SIGXFSZ is ignored, so a write beyond
// the file-size limit fails with EFBIG like a full disk.
#pragma once

#include <string>

namespace qm {

// At program start: SIGXFSZ is ignored, and every signal that would end the
// program and is not ignored removes the temporaries first.
void PrepareSignals();

// Records `path` as a temporary being written; the slot to release, or -1
// when no slot is free (errno EMFILE) or the path is too long for one
// (ENAMETOOLONG).  Installs the signal handlers on first use.
int RegisterTemporary(const std::string& path);
void ReleaseTemporary(int slot);

}  // namespace qm
