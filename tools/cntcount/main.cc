// cntcount: counts the words of a text file into a count file, as the
// interactive program's count command does.  Usage: cntcount NOTES.TXT

#include "run/runmain.h"
#include "tools/cntcount/cntcount.h"
#include "tools/common/usage.h"

int main(int argc, char** argv) {
  return qm::RunMain(*qm::ToolTable("cntcount"), argc, argv, qm::RunCntcount);
}
