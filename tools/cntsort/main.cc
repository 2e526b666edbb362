// cntsort: keeps a ".BNT" copy of a count file and rewrites it as a ".CNT"
// file in alphabetic (/A) or frequency (/F, the default) order.
// Usage: cntsort WORDS.CNT /A

#include <string_view>

#include "engine/sort.h"
#include "tools/common/conventions.h"
#include "tools/common/toolhost.h"

int main(int argc, char** argv) {
  return qm::RunTool("cntsort", argc, argv, [](std::string_view request) {
    qm::ToolHost host;
    qm::SortCountFile(request, host);
  });
}
