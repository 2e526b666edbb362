#include "engine/requests.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(SplitFileAndOptionTest, Table) {
  struct Case {
    const char* request;
    const char* file;
    const char* option;
  };
  const Case cases[] = {
      {"WORDS.CNT /F", "WORDS.CNT", "/F"},
      {"WORDS.CNT", "WORDS.CNT", ""},
      {"WORDS.CNT junk /F", "WORDS.CNT", "/F"},  // words in between belong to neither
      {"WORDS.CNT /F x", "WORDS.CNT", "/F x"},   // all after the first "/"
      {"WORDS.CNT/F", "WORDS.CNT/F", "/F"},      // a "/" in the first word is in both
      {"/F", "/F", "/F"},
      {" WORDS.CNT", " WORDS.CNT", ""},  // a leading blank: the whole request
      {" WORDS.CNT /a", " WORDS.CNT /a", "/a"},
      {"", "", ""},
      {"A /B /C", "A", "/B /C"},
      {"A//B", "A//B", "//B"},
      {"WORDS.CNT ", "WORDS.CNT", ""},
  };
  for (const Case& c : cases) {
    const FileAndOption split = SplitFileAndOption(c.request);
    EXPECT_EQ(split.file, c.file) << "'" << c.request << "'";
    EXPECT_EQ(split.option, c.option) << "'" << c.request << "'";
  }
}

}  // namespace
}  // namespace qm
