// The temporaries the process is writing, and the signals that would end it.
//
// The file layer registers each temporary file before it exists and
// releases it once it is renamed into place or removed.  When a signal whose
// default action ends the program arrives, the registered files are removed
// and the program then ends by that same signal; a signal the program was
// started with ignored stays ignored.  SIGXFSZ is ignored, so a write beyond
// the file-size limit fails with EFBIG like a full disk.
#pragma once

#include <signal.h>

#include <string_view>

namespace qm {

// At program start: SIGXFSZ is ignored, and every signal that would end the
// program and is not ignored removes the temporaries first.
void PrepareSignals();

// Records the entry `entry` of the folder open as `folder` (AT_FDCWD for the
// current one) as a temporary being written; the slot to release, or -1
// when no slot is free (errno EMFILE) or the entry is longer than a name
// may be (ENAMETOOLONG).  The folder's descriptor must stay open while the
// slot is held.  Installs the signal handlers on first use.
int RegisterTemporary(int folder, std::string_view entry);
void ReleaseTemporary(int slot);

// Sets the bytes that a signal that ends the program writes to standard
// error first: a line of progress on a terminal erases itself with them, as
// it does at a normal end, instead of staying on the screen.  At most 16
// bytes (more are cut); "" writes nothing.
void SetStopText(std::string_view text);

// Holds back the signals that would end the program while it lives, so
// that a few steps that must happen together (a file put in place under
// its name and its backup under another) are not cut between them; a
// signal that arrives meanwhile is delivered when it ends.
class StopSignalsBlocked {
 public:
  StopSignalsBlocked();
  ~StopSignalsBlocked();
  StopSignalsBlocked(const StopSignalsBlocked&) = delete;
  StopSignalsBlocked& operator=(const StopSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace qm
