// cntsort: keeps a ".BNT" copy of a count file and rewrites it as a ".CNT"
// file in alphabetic (/A) or frequency (/F, the default) order.
// Usage: cntsort WORDS.CNT /A

#include "run/runmain.h"
#include "tools/cntsort/cntsort.h"
#include "tools/common/usage.h"

int main(int argc, char** argv) {
  return qm::RunMain(*qm::ToolTable("cntsort"), argc, argv, qm::RunCntsort);
}
