/*
 * Takes the file part of the command tail and has the engine count it through a host made for this
 * run.
 */
#include "tools/cntcount/cntcount.h"

#include "core/errors.h"
#include "engine/count.h"
#include "engine/requests.h"
#include "files/linefiles.h"
#include "run/checkline.h"
#include "tools/common/toolhost.h"

namespace qm {

int RunCntcount(std::string_view command_tail) {
  const FileAndOption split = SplitFileAndOption(command_tail);
  // Does not return, so the engine never gets an empty name.
  if (split.file.empty()) EndWithCheckLine("No FileName Present on Command Line.");
  ToolHost host;
  CountWords(split.file, host);
  return kStatusSuccess;
}

}  // namespace qm
