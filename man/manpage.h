// A manual page's roff source as its tests read it: the sections, each as
// the lines that break requests separate and as its tagged paragraphs, all
// with the font macros and escapes turned into the plain text a reader
// sees ("\-\-output= file" as "--output=file").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm::testing {

// A paragraph of .TP: the tag of its .TP and of each .TQ after it, and its
// text up to the next paragraph, section or subsection.
struct TaggedParagraph {
  std::vector<std::string> tags;
  std::string body;
};

struct ManSection {
  std::string name;  // as .SH gives it: "EXIT STATUS"
  // The text, a line for each stretch between breaks (.br, .PP, .TP, ...).
  std::vector<std::string> lines;
  std::vector<TaggedParagraph> tagged;
};

// The sections of the page whose roff source is `source`, in their order.
std::vector<ManSection> ReadManPage(std::string_view source);

// The section of `page` named `name`; an empty one when there is none.
ManSection FindSection(const std::vector<ManSection>& page, std::string_view name);

// The words of `text`: the runs between blanks and the characters
// []|=,():;" without the dots that end them ("[/A|/a]" gives "/A" and
// "/a", "QLM_SCRIPT=script" gives "QLM_SCRIPT" and "script", "[file]..."
// gives "file").
std::vector<std::string> Words(std::string_view text);

}  // namespace qm::testing
