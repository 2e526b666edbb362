#include "man/manpage.h"

#include <cctype>
#include <cstddef>
#include <utility>

namespace qm::testing {
namespace {

// The plain text of the special characters the pages use; any other shows
// as "?".
std::string_view SpecialCharacter(std::string_view name) {
  constexpr std::string_view kCharacters[][2] = {
      {"dq", "\""}, {"aq", "'"}, {"cq", "'"},  {"oq", "'"},  {"bu", "*"},
      {"em", "--"}, {"en", "-"}, {"ss", "ss"}, {"->", "->"}, {"mu", "x"},
  };
  for (const auto& [special, text] : kCharacters) {
    if (special == name) return text;
  }
  return "?";
}

// A stretch of text with its escapes undone, and whether it ended in \c,
// which joins it to the next without a blank.
struct Text {
  std::string text;
  bool joins_next = false;
};

// The length of the font or character name after "\f" or "\(" at `at`:
// "(xx", "[name]" or one character.
size_t NameLength(std::string_view s, size_t at) {
  if (at >= s.size()) return 0;
  if (s[at] == '(') return 3;
  if (s[at] == '[') {
    const size_t close = s.find(']', at);
    return close == std::string_view::npos ? s.size() - at : close - at + 1;
  }
  return 1;
}

Text Unescape(std::string_view s) {
  Text out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out.text += s[i];
      continue;
    }
    const char c = s[++i];
    switch (c) {
      case '-':
      case '\'':
        out.text += c;
        break;
      case 'e':
      case '\\':
        out.text += '\\';
        break;
      case ' ':
      case '~':
        out.text += ' ';
        break;
      case 'c':
        out.joins_next = true;
        break;
      case 'f':  // a font change shows as nothing
      case '*':  // nor does a string
        i += NameLength(s, i + 1);
        break;
      case '(':
        out.text += SpecialCharacter(s.substr(i + 1, 2));
        i += 2;
        break;
      case '[': {
        const size_t length = NameLength(s, i);
        out.text += SpecialCharacter(s.substr(i + 1, length - 2));
        i += length - 1;
        break;
      }
      default:  // \& \| \^ \/ \, and the rest take no room
        break;
    }
  }
  return out;
}

// The arguments of a request line after its name: blank-separated, a
// double-quoted one may hold blanks ("" in it is one quote).
std::vector<std::string> Arguments(std::string_view s) {
  std::vector<std::string> args;
  size_t i = 0;
  for (;;) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i == s.size()) return args;
    std::string arg;
    if (s[i] == '"') {
      for (++i; i < s.size(); ++i) {
        if (s[i] == '"' && i + 1 < s.size() && s[i + 1] == '"') {
          arg += '"';
          ++i;
        } else if (s[i] == '"') {
          ++i;
          break;
        } else {
          arg += s[i];
        }
      }
    } else {
      for (; i < s.size() && s[i] != ' '; ++i) {
        arg += s[i];
        if (s[i] == '\\' && i + 1 < s.size()) arg += s[++i];
      }
    }
    args.push_back(arg);
  }
}

std::string Joined(const std::vector<std::string>& args, std::string_view between) {
  std::string text;
  for (const std::string& arg : args) {
    if (!text.empty()) text += between;
    text += arg;
  }
  return text;
}

// The text of a font macro: .B and .I join their arguments with blanks,
// .BR, .IR, .RB and the rest alternate fonts and join them without.
std::string FontMacroText(std::string_view macro, const std::vector<std::string>& args) {
  return Joined(args, macro.size() == 2 ? "" : " ");
}

bool IsFontMacro(std::string_view name) {
  for (std::string_view macro : {"B", "I", "BR", "BI", "IB", "IR", "RB", "RI"}) {
    if (name == macro) return true;
  }
  return false;
}

// Requests that end a tagged paragraph, and those that only break the line.
bool EndsParagraph(std::string_view name) {
  for (std::string_view request : {"PP", "LP", "P", "IP", "SS", "SH", "TP", "HP"}) {
    if (name == request) return true;
  }
  return false;
}

bool Breaks(std::string_view name) {
  for (std::string_view request : {"br", "sp", "RS", "RE", "EX", "EE", "nf", "fi", "TQ"}) {
    if (name == request) return true;
  }
  return EndsParagraph(name);
}

// Reads the lines of a page, one at a time, into its sections.
class PageReader {
 public:
  void Read(std::string_view line) {
    if (line.starts_with(".\\\"") || line.starts_with("'\\\"")) return;
    if (line.starts_with('.') || line.starts_with('\'')) {
      Request(line.substr(1));
    } else {
      AddText(Unescape(line));
    }
  }

  std::vector<ManSection> Finish() {
    BreakLine();
    return std::move(sections_);
  }

 private:
  void Request(std::string_view line) {
    const size_t blank = line.find(' ');
    const std::string_view name = line.substr(0, blank);
    const std::vector<std::string> args =
        Arguments(blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1));
    if (IsFontMacro(name)) {
      AddText(Unescape(FontMacroText(name, args)));
      return;
    }
    if (Breaks(name)) BreakLine();
    if (EndsParagraph(name)) in_paragraph_ = false;
    if (name == "SH") {
      sections_.push_back({Joined(args, " "), {}, {}});
    } else if (name == "TP" && !sections_.empty()) {
      sections_.back().tagged.emplace_back();
      in_paragraph_ = true;
      tag_next_ = true;
    } else if (name == "TQ" && in_paragraph_) {
      tag_next_ = true;
    }
  }

  void AddText(const Text& text) {
    if (sections_.empty()) return;
    ManSection& section = sections_.back();
    if (tag_next_) {
      tag_.append(text.text);
      if (text.joins_next) return;
      section.tagged.back().tags.push_back(tag_);
      tag_.clear();
      tag_next_ = false;
      return;
    }
    if (!line_.empty() && !joins_) line_ += ' ';
    line_ += text.text;
    joins_ = text.joins_next;
    if (in_paragraph_) {
      std::string& body = section.tagged.back().body;
      if (!body.empty()) body += ' ';
      body += text.text;
    }
  }

  void BreakLine() {
    if (!line_.empty() && !sections_.empty()) sections_.back().lines.push_back(line_);
    line_.clear();
    joins_ = false;
  }

  std::vector<ManSection> sections_;
  std::string line_;  // the text since the last break
  bool joins_ = false;
  bool in_paragraph_ = false;  // text goes to the last tagged paragraph's body
  bool tag_next_ = false;      // the next text is a tag
  std::string tag_;            // a tag's text before its \c
};

}  // namespace

std::vector<ManSection> ReadManPage(std::string_view source) {
  PageReader reader;
  while (!source.empty()) {
    const size_t end = source.find('\n');
    reader.Read(source.substr(0, end));
    source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
  }
  return reader.Finish();
}

ManSection FindSection(const std::vector<ManSection>& page, std::string_view name) {
  for (const ManSection& section : page) {
    if (section.name == name) return section;
  }
  return {};
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  const auto finish = [&] {
    while (word.ends_with('.')) word.pop_back();
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  for (const char c : text) {
    if (std::isspace(static_cast<unsigned char>(c)) ||
        std::string_view("[]|=,():;\"").find(c) != std::string_view::npos) {
      finish();
    } else {
      word += c;
    }
  }
  finish();
  return words;
}

}  // namespace qm::testing
