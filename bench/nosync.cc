// A stand-in for the system's synchronisation calls that returns at once,
// loaded into a program with LD_PRELOAD by scripts/bench to show what the
// synchronised writes of a run cost.  Measuring only: a program run with it
// gives up the promise that a crash leaves no half-written file.
extern "C" {

int fsync(int) {
  return 0;
}

int fdatasync(int) {
  return 0;
}

}  // extern "C"
