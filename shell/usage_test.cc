/*
 * Makes the help text from quillmere's option table and passes it to the shared checks of its
 * content and its plain form.
 */
#include "shell/usage.h"

#include <gtest/gtest.h>

#include "core/optiontable.h"
#include "testing/usagechecks.h"

namespace qm {
namespace {

TEST(QuillmereUsage, NamesTheCommandLineOptionsAndExitStatuses) {
  testing::ExpectUsageText("quillmere", UsageText(QuillmereTable()), 4);
}

TEST(QuillmereUsage, IsPlainTerminalText) {
  testing::ExpectPlainTerminalText(UsageText(QuillmereTable()));
}

}  // namespace
}  // namespace qm
