// The texts of the program are 8-bit bytes; the toolkit shows Unicode.  A
// text that is valid UTF-8 (file names on this system, anything typed) is
// shown as such; any other text is shown as code page 437, the character set
// of the program's text files.  Both mappings can be undone exactly, so the
// program gets back the very bytes it put into a control.
#pragma once

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

namespace qm {

QString ToDisplay(std::string_view bytes);

// What the user typed, as the program's bytes: UTF-8.
std::string FromDisplay(const QString& text);

// Position `offset` of `bytes` (a byte offset) in the shown text, and back.
// Offsets inside a UTF-8 sequence count as the start of its character.
qsizetype DisplayOffset(std::string_view bytes, size_t offset);
size_t ByteOffset(std::string_view bytes, qsizetype display_offset);

}  // namespace qm
