/*
 * Collects the tables by value: four are looked up by tool name, a lookup that must succeed, and
 * two come from their own functions.
 */
#include "testing/optiontables.h"

#include "shell/usage.h"
#include "tools/cntwords/usage.h"
#include "tools/common/usage.h"

namespace qm::testing {

std::vector<OptionTable> SuiteOptionTables() {
  std::vector<OptionTable> tables;
  for (const char* tool : {"cntmerge", "cntstat", "cntsort", "cntcount"}) {
    tables.push_back(*ToolTable(tool));
  }
  tables.push_back(words::CntwordsTable());
  tables.push_back(QuillmereTable());
  return tables;
}

}  // namespace qm::testing
