// cntmerge: merges one to five count files into one, adding the counts of
// identical words.  Usage: cntmerge A.CNT B.CNT /C.CNT

#include "run/runmain.h"
#include "tools/cntmerge/cntmerge.h"
#include "tools/common/usage.h"

int main(int argc, char** argv) {
  return qm::RunMain(*qm::ToolTable("cntmerge"), argc, argv, qm::RunCntmerge);
}
