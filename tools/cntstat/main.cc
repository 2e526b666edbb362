// cntstat: prints the total number of words and the number of different
// words of a count file.  Usage: cntstat WORDS.CNT

#include <string_view>

#include "engine/totals.h"
#include "tools/common/conventions.h"
#include "tools/common/toolhost.h"

int main(int argc, char** argv) {
  return qm::RunTool("cntstat", argc, argv, [](std::string_view request) {
    qm::ToolHost host;
    qm::CountFileTotals(request, host);
  });
}
