// cntstat: prints the total number of words and the number of different
// words of a count file.  Usage: cntstat WORDS.CNT

#include "run/runmain.h"
#include "tools/cntstat/cntstat.h"
#include "tools/common/usage.h"

int main(int argc, char** argv) {
  return qm::RunMain(*qm::ToolTable("cntstat"), argc, argv, qm::RunCntstat);
}
