#include "shell/usage.h"

#include <gtest/gtest.h>

#include "testing/usagechecks.h"

namespace qm {
namespace {

TEST(QuillmereUsage, NamesTheCommandLineOptionsAndExitStatuses) {
  testing::ExpectUsageText("quillmere", QuillmereUsage(), 4);
}

TEST(QuillmereUsage, IsPlainTerminalText) {
  testing::ExpectPlainTerminalText(QuillmereUsage());
}

}  // namespace
}  // namespace qm
