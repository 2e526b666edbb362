/*
 * Matches the complete version text for five program names against one pattern, and checks
 * separately that its first line carries the version the build defines.
 */
#include "core/version.h"

#include <regex>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(VersionText, NamesTheProgramThenCopyrightAndLicence) {
  for (std::string_view program : {"cntmerge", "cntstat", "cntsort", "cntcount", "quillmere"}) {
    SCOPED_TRACE(program);
    const std::string text = VersionText(program);
    // regex_match has to cover the whole text, so a missing or extra line fails; the version need
    // only be three dotted numbers here.
    EXPECT_TRUE(std::regex_match(
        text, std::regex(std::string(program) +
                         R"( \(Quillmere\) [0-9]+\.[0-9]+\.[0-9]+\n)"
                         R"(Copyright \(C\) 2026 the Quillmere developers\.\n)"
                         R"(License MIT: <https://opensource\.org/license/mit>\.\n)"
                         R"(This is free software: you are free to change and redistribute it\.\n)"
                         R"(There is NO WARRANTY, to the extent permitted by law\.\n)")))
        << text;
  }
}

TEST(VersionText, MatchesTheProjectVersion) {
  // The closing newline makes a longer version, such as 1.0.01 for 1.0.0, fail.
  EXPECT_TRUE(VersionText("cntsort").starts_with("cntsort (Quillmere) " QM_PROJECT_VERSION "\n"));
}

}  // namespace
}  // namespace qm
