// cntcount: counts the words of a text file into a count file, as the
// interactive program's count command does.  Usage: cntcount NOTES.TXT

#include <string_view>

#include "engine/count.h"
#include "engine/requests.h"
#include "text/linefiles.h"
#include "tools/common/conventions.h"
#include "tools/common/toolhost.h"

int main(int argc, char** argv) {
  return qm::RunTool("cntcount", argc, argv, [](std::string_view request) {
    const qm::FileAndOption split = qm::SplitFileAndOption(request);
    if (split.file.empty()) qm::EndWithCheckLine("No FileName Present on Command Line.");
    qm::ToolHost host;
    qm::CountWords(split.file, 0, host);
  });
}
