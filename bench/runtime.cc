// The smallest program that needs the C++ runtime, built twice by the bench:
// linked against the shared runtime and with the runtime linked in.  The
// difference of their times is what loading the shared runtime costs a
// process, which quillmere pays on every start and the tools do not.
#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  return arguments.size() > 100 ? 1 : 0;
}
