// A stand-in for fsync that returns at once for a folder and synchronises
// anything else, loaded into a program with LD_PRELOAD by scripts/bench to
// show what synchronising the folder after the last rename costs.  With
// QM_KEEP_FOLDER_SYNC set it passes every call on, so that the two runs
// differ in the folder's synchronisation alone, not in what loading the
// stand-in costs.  Measuring only: a program run with it may lose the name
// of a file it wrote in a power cut.
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/stat.h>

extern "C" {

int fsync(int fd) {
  static const bool keep = getenv("QM_KEEP_FOLDER_SYNC") != nullptr;
  struct stat status;
  if (!keep && fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) return 0;
  using Fsync = int (*)(int);
  static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
  return real(fd);
}

}  // extern "C"
