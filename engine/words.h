// What a word is: ExtractLineWords splits one line of text into its words.
//
// Word characters are the ASCII letters, the apostrophe and the hyphen; every
// other byte separates words.  Hyphens and apostrophes are trimmed from both
// ends of a word, and a token made only of them is dropped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The words of one line are held in a table indexed 0 to LineWordBound.
inline constexpr int LineWordBound = 500;

// Replaces `words` with the words of `line` (a line that is not a comment
// line, without its line end), in line order, as views into `line`.  A token
// met after the 501st word is error 9.
void ExtractLineWords(std::string_view line, std::vector<std::string_view>& words);

// The same words upper-cased, for counting: `upper` receives the line with
// a to z as A to Z (the bytes between words mean nothing), and `words` are
// views into it, each followed by at least seven more bytes of `upper` that
// may be read.  `upper` is only ever grown, so one string serves every line.
void ExtractUpperCaseWords(std::string_view line, std::string& upper,
                           std::vector<std::string_view>& words);

// True for a comment line: its first character is an apostrophe.
inline bool IsCommentLine(std::string_view line) {
  return !line.empty() && line[0] == '\'';
}

}  // namespace qm
