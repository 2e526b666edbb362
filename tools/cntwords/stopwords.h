// Stop words: the words that --stop-words leaves out of the count, read
// from a file of one word a line, and the test of an entry against them.
#pragma once

#include <string>
#include <string_view>

#include <absl/container/flat_hash_set.h>

#include "tools/cntwords/messageerror.h"

namespace qm::words {

// Upper-cased as words are.
using StopWords = absl::flat_hash_set<std::string>;

// The stop words of `text`, a stop-word file's bytes.  Each line holds one
// word and ends in LF or CR LF (the last line may lack it); the spaces and
// tabs around the word, lines of them alone and empty lines are ignored,
// and so is a UTF-8 byte order mark at the start.  A word is taken whole,
// upper-cased as the words of a text are ("straße" gives STRASSE).  Raises
// MessageError, with the line's number, for a line that is not valid UTF-8.
StopWords ParseStopWords(std::string_view text);

// The stop words of the descriptor `fd`, read to its end.  Raises
// MessageError for a failed read, and as ParseStopWords does.
StopWords ReadStopWords(int fd);

// True when `word`, an entry's word, or one of its parts between blanks (the
// words of an n-gram) is a stop word.
bool HoldsStopWord(std::string_view word, const StopWords& stop_words);

}  // namespace qm::words
