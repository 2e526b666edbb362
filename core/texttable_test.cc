#include "core/texttable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace qm {
namespace {

using namespace std::string_literals;

// Texts keep their bytes through growth of the store, copies and moves;
// empty texts and zero bytes are texts like any other.
TEST(TextTableTest, KeepsEveryTextThroughGrowthCopyAndMove) {
  std::vector<std::string> texts = {""s, "A"s, "x\0y"s, ""s, std::string(40000, 'L'), "end"s};
  for (int k = 0; k < 5000; ++k) texts.push_back(std::to_string(k));
  TextTable table;
  for (const std::string& text : texts) table.Add(text);
  EXPECT_EQ(TextsOf(table), texts);

  const TextTable copy = table;
  TextTable moved = std::move(table);
  EXPECT_EQ(TextsOf(copy), texts);
  EXPECT_EQ(TextsOf(moved), texts);
  EXPECT_TRUE(copy == moved);

  TextTable assigned;
  assigned.Add("old");
  assigned = copy;
  EXPECT_EQ(TextsOf(assigned), texts);
}

// Texts added from storage that may be read past them (in steps of 16
// bytes when short) are the texts added alone, through every growth of the
// store, and the bytes after the last text are kept zero.
TEST(TextTableTest, TextsReadablePastTheirEndAreAddedAlike) {
  std::string source;
  for (int k = 0; k < 256; ++k) source += static_cast<char>(k);
  TextTable plain;
  TextTable stepped;
  for (size_t k = 0; k < 6000; ++k) {
    const size_t at = k * 7 % 200;
    const size_t size = k % 21;  // below, at and above the step
    const size_t readable = k % 3 == 0 ? size : source.size() - at;
    plain.Add(std::string_view(source).substr(at, size));
    stepped.Add(std::string_view(source).substr(at, size), readable);
    const TextTable::Element last = stepped.elements().back();
    ASSERT_EQ(std::string_view(stepped.store() + last.offset + last.size, TextTable::kReadSlack),
              std::string(TextTable::kReadSlack, '\0'))
        << k;
  }
  EXPECT_TRUE(stepped == plain);
}

// Rearranging the elements rearranges the texts; the bytes stay put.
TEST(TextTableTest, MovingElementsMovesTexts) {
  TextTable table;
  for (const char* text : {"one", "two", "three"}) table.Add(text);
  std::swap(table.elements()[0], table.elements()[2]);
  EXPECT_EQ(TextsOf(table), (std::vector<std::string>{"three", "two", "one"}));
}

// The eight bytes at any text's start can be read, also for the last text
// and for a table of empty texts only, and they are set.
TEST(TextTableTest, EightBytesCanBeReadAtEveryText) {
  TextTable table;
  table.Add("");
  EXPECT_NE(table.store(), nullptr);
  char bytes[8];
  std::memcpy(bytes, table.store() + table.elements()[0].offset, 8);
  EXPECT_EQ(std::string(bytes, 8), std::string(8, '\0'));
  table.Add("abc");
  std::memcpy(bytes, table.store() + table.elements()[1].offset, 8);
  EXPECT_EQ(std::string(bytes, 3), "abc");
}

}  // namespace
}  // namespace qm
