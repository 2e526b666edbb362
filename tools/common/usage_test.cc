/*
 * Checks the usage text built from each tool's option table, and that ToolTable gives null for
 * names that are not tools.
 */
#include "tools/common/usage.h"

#include <string_view>

#include <gtest/gtest.h>

#include "core/optiontable.h"
#include "testing/usagechecks.h"

namespace qm {
namespace {

struct ToolCase {
  std::string_view tool;
  int highest_status;  // the statuses 0 to this one are each explained
};

// Each name must be one ToolTable knows, since the tests dereference its result without a null
// check.
constexpr ToolCase kTools[] = {{"cntmerge", 2}, {"cntstat", 2}, {"cntsort", 2}, {"cntcount", 2}};

TEST(ToolUsage, NamesTheCommandLineOptionsAndExitStatuses) {
  for (const ToolCase& c : kTools) {
    SCOPED_TRACE(c.tool);
    testing::ExpectUsageText(c.tool, UsageText(*ToolTable(c.tool)), c.highest_status);
  }
}

TEST(ToolUsage, IsPlainTerminalText) {
  for (const ToolCase& c : kTools) {
    SCOPED_TRACE(c.tool);
    testing::ExpectPlainTerminalText(UsageText(*ToolTable(c.tool)));
  }
}

TEST(ToolUsage, OtherNamesHaveNoTexts) {
  // Matching is exact: a bare prefix, upper case or an added ".exe" must each give null.
  for (std::string_view name : {"", "cnt", "CNTSORT", "cntsort.exe", "quillmere ", "quillmere"}) {
    EXPECT_EQ(ToolTable(name), nullptr) << name;
  }
}

}  // namespace
}  // namespace qm
