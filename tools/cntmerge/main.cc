// cntmerge: merges one to five count files into one, adding the counts of
// identical words.  Usage: cntmerge A.CNT B.CNT /C.CNT

#include <string_view>

#include "engine/merge.h"
#include "tools/common/conventions.h"
#include "tools/common/toolhost.h"

int main(int argc, char** argv) {
  return qm::RunTool("cntmerge", argc, argv, [](std::string_view request) {
    qm::ToolHost host;
    qm::MergeCountFiles(request, host);
  });
}
