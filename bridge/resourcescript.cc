/*
 * Turns the text of a resource script into menu and dialog templates. Preprocess drives the Lexer,
 * carries out the #define lines and makes a flat list of tokens in which defined names have become
 * numbers; Parser::Script then reads that list by recursive descent. The value of a #define is
 * worked out by a small Parser of its own, so that both uses share one grammar for expressions.
 * The first problem ends the work with a ResourceScriptError that carries file and line. Lexer and
 * Parser keep references to the file name, which has to outlive them.
 */
#include "bridge/resourcescript.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

#include "bridge/filetext.h"
#include "bridge/stylenames.h"
#include "core/ascii.h"

namespace qm {

// The base class is initialised before the members, so the message is built from `file` before
// file_ takes its contents.
ResourceScriptError::ResourceScriptError(std::string file, int line, const std::string& message)
    : std::runtime_error(file + ":" + std::to_string(line) + ": " + message),
      file_(std::move(file)),
      line_(line) {}

namespace {

struct NamedValue {
  const char* name;
  int64_t value;
};

constexpr NamedValue kMenuOptions[] = {
    {"CHECKED", MF_CHECKED},
    {"GRAYED", MF_GRAYED},
    {"HELP", MF_HELP},
    {"INACTIVE", MF_DISABLED},
    {"MENUBARBREAK", MF_MENUBARBREAK},
    {"MENUBREAK", MF_MENUBREAK},
};

// Memory and load options of a resource, accepted and ignored.
constexpr const char* kLoadOptions[] = {"DISCARDABLE", "MOVEABLE", "FIXED",     "PURE",
                                        "IMPURE",      "PRELOAD",  "LOADONCALL"};

struct Token {
  // kDirective and kLineEnd pass only between Lexer and Preprocess; the Parser's list holds
  // neither.
  enum class Type { kName, kNumber, kString, kSymbol, kDirective, kLineEnd, kEnd };
  Type type = Type::kEnd;
  std::string text;  // as written; a string's decoded text; a directive's name
  int64_t value = 0;
  int line = 0;
};

// Words a token for the "found ..." part of an error. A name that a #define replaced still has its
// text, so the user reads the name and not its value.
std::string Describe(const Token& t) {
  switch (t.type) {
    case Token::Type::kEnd:
      return "the end of the file";
    case Token::Type::kLineEnd:
      return "the end of the line";
    case Token::Type::kString:
      return "\"" + t.text + "\"";
    case Token::Type::kDirective:
      return "'#" + t.text + "'";
    default:
      return "'" + t.text + "'";
  }
}

// Plain ASCII ranges: the locale has no say, and a byte above 127, negative where char is signed,
// is simply not part of a name.
bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsNameChar(char c) {
  return IsNameStart(c) || IsDigit(c);
}

// Cuts the text into tokens on demand, one for a call of Next. It copies neither the text nor the
// file name, so both must outlive it.
class Lexer {
 public:
  Lexer(std::string_view text, const std::string& file) : text_(text), file_(file) {}

  // The next token.  Inside a directive a line end ends the directive and is
  // returned as kLineEnd; elsewhere line ends are blanks.
  Token Next(bool in_directive) {
    for (;;) {
      if (pos_ >= text_.size()) return Make(Token::Type::kEnd, "");
      char c = text_[pos_];
      if (c == '\n') {
        // The newline is left unread. The next call, made outside the directive, steps over it,
        // counts the line and sets line_start_; were it consumed here, a directive on the
        // following line would not be recognised.
        if (in_directive) return Make(Token::Type::kLineEnd, "");
        ++pos_;
        ++line_;
        line_start_ = true;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++pos_;
      } else if (c == '/' && Peek(1) == '/') {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else if (c == '/' && Peek(1) == '*') {
        // Kept for the error, since line_ moves on while the comment is skipped.
        int start_line = line_;
        pos_ += 2;
        for (;;) {
          if (pos_ >= text_.size()) Fail(start_line, "a comment begun here is not closed by */");
          if (text_[pos_] == '*' && Peek(1) == '/') {
            pos_ += 2;
            break;
          }
          // The line is counted but line_start_ stays as it was. A '#' behind a comment that spans
          // lines thus begins a directive only when nothing but blanks or comments stood before
          // it.
          if (text_[pos_] == '\n') ++line_;
          ++pos_;
        }
      } else {
        break;
      }
    }
    // Blanks and comments leave the flag set, and the token taken now clears it, so '#' counts
    // only as the first token of a line.
    bool at_line_start = line_start_;
    line_start_ = false;
    char c = text_[pos_];
    if (c == '#' && at_line_start) {
      // Blanks may stand between '#' and the name. A '#' without a name gives an empty text, which
      // Preprocess refuses as an unknown directive.
      ++pos_;
      while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
      size_t start = pos_;
      while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
      return Make(Token::Type::kDirective, std::string(text_.substr(start, pos_ - start)));
    }
    if (IsNameStart(c)) {
      size_t start = pos_;
      while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
      return Make(Token::Type::kName, std::string(text_.substr(start, pos_ - start)));
    }
    if (IsDigit(c)) return Number();
    if (c == '"') return String();
    if (std::strchr(",|(){}+-~", c) != nullptr) {
      ++pos_;
      return Make(Token::Type::kSymbol, std::string(1, c));
    }
    // A byte that does not print is shown in hexadecimal, 7 as \x07. Bytes above 127 fail one of
    // the two comparisons whether char is signed or not.
    std::string shown = (c >= 32 && c < 127) ? std::string(1, c) : "\\x" + Hex(c);
    Fail(line_, "unexpected character '" + shown + "'");
  }

  // Skips the rest of the line (an #include's file name is not a token).
  void SkipLine() {
    while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
  }

  [[noreturn]] void Fail(int line, const std::string& message) const {
    throw ResourceScriptError(file_, line, message);
  }

 private:
  // The cast comes first because a negative char would give a negative index. 0xE9 splits into 14
  // and 9 and gives "E9".
  static std::string Hex(char c) {
    static const char kDigits[] = "0123456789ABCDEF";
    unsigned char u = static_cast<unsigned char>(c);
    return {kDigits[u >> 4], kDigits[u & 15]};
  }

  // Past the end this is '\0', which equals none of the characters the callers compare with, so
  // they need no bounds check.
  char Peek(size_t ahead) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }

  Token Make(Token::Type type, std::string text) const {
    Token t;
    t.type = type;
    t.text = std::move(text);
    t.line = line_;
    return t;
  }

  // The token keeps its spelling while `value` holds the number: "0x1FL" has the value 31. A
  // leading zero does not mean octal, so "010" is ten.
  Token Number() {
    size_t start = pos_;
    int base = 10;
    if (text_[pos_] == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
      base = 16;
      pos_ += 2;
    }
    size_t digits_start = pos_;
    int64_t value = 0;
    for (; pos_ < text_.size(); ++pos_) {
      char c = text_[pos_];
      int digit;
      if (IsDigit(c)) {
        digit = c - '0';
      } else if (base == 16 && c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (base == 16 && c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        break;
      }
      value = value * base + digit;
      // Tested after each digit, so the value going into the next step is at most 0xFFFFFFFF and
      // the multiplication cannot overflow 64 bits. For 4294967296 the last step makes 429496729 *
      // 10 + 6, one above the limit.
      if (value > 0xFFFFFFFFll) Fail(line_, "number too large");
    }
    if (pos_ == digits_start) Fail(line_, "expected hexadecimal digits after 0x");
    // A long or unsigned suffix changes nothing here.
    while (pos_ < text_.size() &&
           (text_[pos_] == 'L' || text_[pos_] == 'l' || text_[pos_] == 'U' || text_[pos_] == 'u')) {
      ++pos_;
    }
    // A letter, digit or underscore straight after the number makes it malformed, rather than the
    // start of a new token. For "12ab" the error shows '12a', up to the first character that does
    // not fit.
    if (pos_ < text_.size() && IsNameChar(text_[pos_])) {
      Fail(line_,
           "expected a number, found '" + std::string(text_.substr(start, pos_ + 1 - start)) + "'");
    }
    Token t = Make(Token::Type::kNumber, std::string(text_.substr(start, pos_ - start)));
    t.value = value;
    return t;
  }

  // "..." with "" or \" for a quote, \\, \t and \n; any other backslash
  // stands for itself.
  Token String() {
    int start_line = line_;
    ++pos_;
    std::string out;
    for (;;) {
      // A string has to close on the line it begins on, so a forgotten quote is reported there and
      // does not swallow the lines below.
      if (pos_ >= text_.size() || text_[pos_] == '\n') {
        Fail(start_line, "expected '\"' to close the string");
      }
      char c = text_[pos_++];
      if (c == '"') {
        // A doubled quote stands for one and the string goes on: "a""b" is read as a, a quote, b.
        if (pos_ < text_.size() && text_[pos_] == '"') {
          out += '"';
          ++pos_;
          continue;
        }
        break;
      }
      if (c == '\\' && pos_ < text_.size()) {
        char e = text_[pos_];
        if (e == '"' || e == '\\') {
          out += e;
          ++pos_;
          continue;
        }
        if (e == 't' || e == 'n') {
          out += e == 't' ? '\t' : '\n';
          ++pos_;
          continue;
        }
      }
      // A backslash before some other character arrives here and is kept; pos_ has not moved past
      // that character, so the next turn adds it as well.
      out += c;
    }
    Token t = Make(Token::Type::kString, std::move(out));
    t.line = start_line;
    return t;
  }

  std::string_view text_;
  const std::string& file_;
  size_t pos_ = 0;
  int line_ = 1;
  bool line_start_ = true;
};

// Parses a token list that the preprocessing pass has produced.
class Parser {
 public:
  // The list must not be empty and must end with a kEnd token; Peek and Take rely on it.
  Parser(std::vector<Token> tokens, const std::string& file)
      : tokens_(std::move(tokens)), file_(file) {}

  ResourceScript Script() {
    ResourceScript script;
    script.file_name = file_;
    while (Peek().type != Token::Type::kEnd) {
      // A name replaced by a #define is a number by now but still has its text: after "#define
      // MAIN 1" the statement "MAIN MENU" makes a menu called MAIN, not 1.
      const Token& name = Take();
      if (name.type != Token::Type::kName && name.type != Token::Type::kString &&
          name.type != Token::Type::kNumber) {
        Fail(name, "a resource name");
      }
      const Token& kind = Take();
      if (IsKeyword(kind, "MENU")) {
        script.menus.push_back(Menu(name.text));
      } else if (IsKeyword(kind, "DIALOG") || IsKeyword(kind, "DIALOGEX")) {
        script.dialogs.push_back(Dialog(name.text, IsKeyword(kind, "DIALOGEX")));
      } else {
        Fail(kind, "MENU, DIALOG or DIALOGEX after the resource name");
      }
    }
    return script;
  }

  // A whole directive's value: exactly one number expression.
  int64_t DefineValue() {
    int64_t v = Expression();
    // Refuses leftovers, so that "#define A 1 2" is an error and not taken as 1.
    if (Peek().type != Token::Type::kEnd) Fail(Peek(), "the end of the #define");
    return v;
  }

 private:
  // The index is held at the last token, so looking beyond the list gives kEnd again.
  const Token& Peek() const { return tokens_[std::min(pos_, tokens_.size() - 1)]; }
  // The token list does not change while it is parsed, so a taken token
  // stays where it is.
  const Token& Take() {
    const Token& t = Peek();
    // The final kEnd is never stepped over. The loops that wait for an END therefore meet it and
    // fail with a message when the END is missing.
    if (pos_ < tokens_.size() - 1) ++pos_;
    return t;
  }

  [[noreturn]] void Fail(const Token& found, const std::string& expected) const {
    throw ResourceScriptError(file_, found.line,
                              "expected " + expected + ", found " + Describe(found));
  }

  // Only a kName token can be a keyword: a word the script has given a value by #define is a
  // number here and no longer matches.
  static bool IsKeyword(const Token& t, std::string_view word) {
    return t.type == Token::Type::kName && EqualIgnoringCase(t.text, word);
  }
  static bool IsSymbol(const Token& t, char c) {
    return t.type == Token::Type::kSymbol && t.text.size() == 1 && t.text[0] == c;
  }
  bool IsBegin(const Token& t) const { return IsKeyword(t, "BEGIN") || IsSymbol(t, '{'); }
  bool IsEnd(const Token& t) const { return IsKeyword(t, "END") || IsSymbol(t, '}'); }

  void ExpectComma(const std::string& before) {
    if (!IsSymbol(Peek(), ',')) Fail(Peek(), "',' before " + before);
    Take();
  }
  bool TakeComma() {
    if (!IsSymbol(Peek(), ',')) return false;
    Take();
    return true;
  }
  void ExpectBegin() {
    if (!IsBegin(Peek())) Fail(Peek(), "BEGIN or {");
    Take();
  }
  std::string String(const std::string& what) {
    if (Peek().type != Token::Type::kString) Fail(Peek(), what + " in double quotes");
    return Take().text;
  }

  void SkipLoadOptions() {
    for (;;) {
      const Token& t = Peek();
      bool option = false;
      for (const char* o : kLoadOptions) option = option || IsKeyword(t, o);
      if (!option) return;
      Take();
    }
  }

  // Number expressions: terms joined by +, - and |, with unary - and ~.
  int64_t Expression() {
    // The three operators have equal rank and work from left to right: 1 | 1 + 1 is 2, where the
    // precedence of C would give 3.
    int64_t v = Unary();
    for (;;) {
      const Token& t = Peek();
      if (IsSymbol(t, '+')) {
        Take();
        v += Unary();
      } else if (IsSymbol(t, '-')) {
        Take();
        v -= Unary();
      } else if (IsSymbol(t, '|')) {
        Take();
        v |= Unary();
      } else {
        return v;
      }
    }
  }

  int64_t Unary() {
    const Token& t = Peek();
    // A sign takes in the next term alone, so -1 + 3 is 2. The recursion allows several signs in a
    // row.
    if (IsSymbol(t, '-')) {
      Take();
      return -Unary();
    }
    if (IsSymbol(t, '+')) {
      Take();
      return Unary();
    }
    if (IsSymbol(t, '~')) {
      Take();
      // The complement is cut to 32 bits: ~1 is 0xFFFFFFFE and not the 64-bit value -2.
      return ~Unary() & 0xFFFFFFFFll;
    }
    return Primary();
  }

  int64_t Primary() {
    const Token& t = Peek();
    if (t.type == Token::Type::kNumber) return Take().value;
    if (t.type == Token::Type::kName) {
      // Names that the script defines were replaced before parsing, so they win over a style
      // constant of the same name; what remains is looked up among the known styles.
      if (std::optional<uint32_t> v = StyleValue(t.text)) {
        Take();
        return *v;
      }
      Fail(t, "a number or a defined name");
    }
    if (IsSymbol(t, '(')) {
      Take();
      int64_t v = Expression();
      if (!IsSymbol(Peek(), ')')) Fail(Peek(), "')'");
      Take();
      return v;
    }
    Fail(t, "a number");
  }

  // Takes the signed and the unsigned spelling of 16 bits and keeps the bit pattern: 65535 and -1
  // both give -1, and 40000 gives -25536.
  int16_t Int16(const std::string& what) {
    const Token& at = Peek();
    // At the end of the file the error names what is missing; Expression would say no more than "a
    // number".
    if (at.type == Token::Type::kEnd) Fail(at, what);
    int64_t v = Expression();
    if (v < -32768 || v > 65535) {
      throw ResourceScriptError(
          file_, at.line, "expected " + what + " in the 16-bit range, found " + std::to_string(v));
    }
    return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF));
  }

  // Like Int16 with 32 bits: -1 and 0xFFFFFFFF give the same result.
  uint32_t Uint32(const std::string& what) {
    const Token& at = Peek();
    if (at.type == Token::Type::kEnd) Fail(at, what);
    int64_t v = Expression();
    if (v < -2147483648ll || v > 0xFFFFFFFFll) {
      throw ResourceScriptError(
          file_, at.line, "expected " + what + " in the 32-bit range, found " + std::to_string(v));
    }
    return static_cast<uint32_t>(v & 0xFFFFFFFF);
  }

  // A style: terms joined by "|"; "NOT term" clears the term's bits of the
  // value so far, which starts at the statement's default style.
  uint32_t Style(uint32_t style) {
    for (;;) {
      if (IsKeyword(Peek(), "NOT")) {
        Take();
        // Terms work in the order written. From WS_CHILD | WS_VISIBLE, "NOT WS_VISIBLE |
        // WS_BORDER" first drops the visible bit and then adds the border, leaving WS_CHILD |
        // WS_BORDER.
        style &= ~static_cast<uint32_t>(Unary() & 0xFFFFFFFF);
      } else {
        const Token& at = Peek();
        int64_t v = Unary();
        // Sums are gathered here instead of by Expression, which would also take the "|" and then
        // stumble over a NOT behind it.
        while (IsSymbol(Peek(), '+') || IsSymbol(Peek(), '-')) {
          bool plus = IsSymbol(Take(), '+');
          v = plus ? v + Unary() : v - Unary();
        }
        if (v < -2147483648ll || v > 0xFFFFFFFFll) {
          throw ResourceScriptError(
              file_, at.line, "expected a style in the 32-bit range, found " + std::to_string(v));
        }
        style |= static_cast<uint32_t>(v & 0xFFFFFFFF);
      }
      if (!IsSymbol(Peek(), '|')) return style;
      Take();
    }
  }

  MenuTemplate Menu(const std::string& name) {
    MenuTemplate menu;
    menu.name = name;
    SkipLoadOptions();
    ExpectBegin();
    menu.items = MenuItems();
    return menu;
  }

  uint32_t MenuOptions() {
    uint32_t options = 0;
    for (;;) {
      bool comma = IsSymbol(Peek(), ',');
      // The comma before an option may be left out. When there is one, the token behind it is
      // examined first and nothing is taken yet.
      const Token& t = comma ? tokens_[std::min(pos_ + 1, tokens_.size() - 1)] : Peek();
      const NamedValue* found = nullptr;
      for (const NamedValue& o : kMenuOptions) {
        if (IsKeyword(t, o.name)) found = &o;
      }
      if (found == nullptr) {
        // After a comma an option has to follow. Without a comma, a word that is no option ends
        // the list and is left for the caller.
        if (comma) {
          Take();
          Fail(Peek(),
               "a menu item option (CHECKED, GRAYED, HELP, INACTIVE, MENUBARBREAK, MENUBREAK)");
        }
        return options;
      }
      if (comma) Take();
      Take();
      options |= static_cast<uint32_t>(found->value);
    }
  }

  // Items up to and including the END of the block.
  std::vector<MenuItem> MenuItems() {
    std::vector<MenuItem> items;
    for (;;) {
      const Token& t = Take();
      if (IsEnd(t)) return items;
      MenuItem item;
      if (IsKeyword(t, "MENUITEM")) {
        if (IsKeyword(Peek(), "SEPARATOR")) {
          Take();
          item.kind = MenuItem::Kind::kSeparator;
        } else {
          item.kind = MenuItem::Kind::kCommand;
          item.text = String("the menu item's text");
          ExpectComma("the menu item's identifier");
          item.id = Int16("the menu item's identifier");
          item.options = MenuOptions();
        }
      } else if (IsKeyword(t, "POPUP")) {
        item.kind = MenuItem::Kind::kPopup;
        item.text = String("the popup's text");
        item.options = MenuOptions();
        ExpectBegin();
        // The nested call takes the popup's own END, so the next END seen here closes this block.
        // Popups may nest to further levels in the same way.
        item.items = MenuItems();
      } else {
        Fail(t, "MENUITEM, POPUP or END");
      }
      items.push_back(std::move(item));
    }
  }

  DialogTemplate Dialog(const std::string& name, bool extended) {
    DialogTemplate d;
    d.name = name;
    d.extended = extended;
    SkipLoadOptions();
    Geometry("the dialog's", d.x, d.y, d.width, d.height);
    // Read to check the syntax and then dropped, as are the font's weight, italic flag and
    // character set below.
    if (extended && TakeComma()) Uint32("the dialog's help identifier");

    bool styled = false;
    bool captioned = false;
    bool font = false;
    for (;;) {
      const Token& t = Peek();
      if (IsKeyword(t, "STYLE")) {
        Take();
        // Assigned, not added, so of several STYLE statements the last one counts.
        d.style = Style(0);
        styled = true;
      } else if (IsKeyword(t, "EXSTYLE")) {
        Take();
        d.exstyle = Style(0);
      } else if (IsKeyword(t, "CAPTION")) {
        Take();
        d.caption = String("the caption");
        captioned = true;
      } else if (IsKeyword(t, "FONT")) {
        Take();
        d.font_size = Int16("the font's point size");
        ExpectComma("the font's name");
        d.font_name = String("the font's name");
        // The three extra values depend on one another: the italic flag can follow only a weight,
        // and the character set only an italic flag.
        if (extended && TakeComma()) {
          Int16("the font's weight");
          if (TakeComma()) {
            Int16("the font's italic flag");
            if (TakeComma()) Int16("the font's character set");
          }
        }
        font = true;
      } else if (IsBegin(t)) {
        Take();
        break;
      } else {
        Fail(t, "STYLE, EXSTYLE, CAPTION, FONT or BEGIN");
      }
    }
    // The style is completed after the whole header is read. The statements come in any order, and
    // a STYLE after CAPTION or FONT would overwrite bits set earlier.
    if (!styled) d.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
    if (captioned) d.style |= WS_CAPTION;
    if (font) d.style |= DS_SETFONT;

    for (;;) {
      // The taken token is passed on, since the statement's word decides how the rest of it is
      // read.
      const Token& t = Take();
      if (IsEnd(t)) return d;
      d.controls.push_back(Control(t, extended));
    }
  }

  struct ControlStatement {
    const char* name;
    // Whether a quoted text and a comma come before the identifier.
    bool has_text;
    const char* class_name;
    ControlKind kind;
    uint32_t style;  // added to WS_CHILD | WS_VISIBLE
  };

  // The table is static, so the pointer returned stays valid; null means that the token is no
  // short control statement.
  static const ControlStatement* FindControlStatement(const Token& t) {
    static const ControlStatement kStatements[] = {
        {"EDITTEXT", false, "EDIT", ControlKind::kEdit, WS_BORDER | WS_TABSTOP},
        {"LISTBOX", false, "LISTBOX", ControlKind::kListBox, LBS_NOTIFY | WS_BORDER},
        {"PUSHBUTTON", true, "BUTTON", ControlKind::kButton, WS_TABSTOP},
        {"DEFPUSHBUTTON", true, "BUTTON", ControlKind::kButton, BS_DEFPUSHBUTTON | WS_TABSTOP},
        {"LTEXT", true, "STATIC", ControlKind::kStatic, WS_GROUP},
        {"RTEXT", true, "STATIC", ControlKind::kStatic, SS_RIGHT | WS_GROUP},
        {"CTEXT", true, "STATIC", ControlKind::kStatic, SS_CENTER | WS_GROUP},
        {"GROUPBOX", true, "BUTTON", ControlKind::kStatic, BS_GROUPBOX},
    };
    for (const ControlStatement& s : kStatements) {
      if (IsKeyword(t, s.name)) return &s;
    }
    return nullptr;
  }

  // x, y, width, height; `whose` names the owner in what an error expects.
  void Geometry(const std::string& whose, int16_t& x, int16_t& y, int16_t& width, int16_t& height) {
    x = Int16(whose + " x position");
    ExpectComma(whose + " y position");
    y = Int16(whose + " y position");
    ExpectComma(whose + " width");
    width = Int16(whose + " width");
    ExpectComma(whose + " height");
    height = Int16(whose + " height");
  }
  void Geometry(DialogControl& c) { Geometry("the control's", c.x, c.y, c.width, c.height); }

  // The optional tail: [, exstyle [, help id]] (the help id in DIALOGEX only).
  void ExtendedTail(DialogControl& c, bool extended) {
    if (!TakeComma()) return;
    c.exstyle = Style(0);
    // In a plain DIALOG a further comma is left unread, and Dialog's loop then refuses it as no
    // control statement.
    if (extended && TakeComma()) c.help_id = Uint32("the control's help identifier");
  }

  // Reads one control in either of two forms. CONTROL spells out class and style ahead of the
  // position; the other statements take both from the table and may add a style after the size.
  DialogControl Control(const Token& statement, bool extended) {
    DialogControl c;
    constexpr uint32_t kBase = WS_CHILD | WS_VISIBLE;
    if (IsKeyword(statement, "CONTROL")) {
      c.statement = "CONTROL";
      c.text = String("the control's text");
      ExpectComma("the control's identifier");
      c.id = Int16("the control's identifier");
      ExpectComma("the control's class");
      ControlClass(c);
      ExpectComma("the control's style");
      c.style = Style(kBase);
      // The low four bits of a button's style are one number for its type, not separate flags, so
      // they are compared as a whole. A group box is a button by class but gets the kind that the
      // GROUPBOX statement has.
      if (c.class_name == "BUTTON" && (c.style & 0xF) == BS_GROUPBOX) c.kind = ControlKind::kStatic;
      ExpectComma("the control's x position");
      Geometry(c);
      ExtendedTail(c, extended);
      return c;
    }
    const ControlStatement* s = FindControlStatement(statement);
    if (s == nullptr) Fail(statement, "a control statement or END");
    c.statement = s->name;
    c.class_name = s->class_name;
    c.kind = s->kind;
    if (s->has_text) {
      c.text = String("the control's text");
      ExpectComma("the control's identifier");
    }
    c.id = Int16("the control's identifier");
    ExpectComma("the control's x position");
    Geometry(c);
    c.style = kBase | s->style;
    if (TakeComma()) {
      // Starting from the default style lets NOT remove parts of it: "EDITTEXT 101, 0, 0, 50, 12,
      // NOT WS_BORDER" keeps WS_CHILD, WS_VISIBLE and WS_TABSTOP.
      c.style = Style(c.style);
      ExtendedTail(c, extended);
    }
    return c;
  }

  void ControlClass(DialogControl& c) {
    static const struct {
      const char* name;
      ControlKind kind;
    } kClasses[] = {{"BUTTON", ControlKind::kButton},   {"EDIT", ControlKind::kEdit},
                    {"LISTBOX", ControlKind::kListBox}, {"STATIC", ControlKind::kStatic},
                    {"COMBOBOX", ControlKind::kOther},  {"SCROLLBAR", ControlKind::kOther}};
    const Token& t = Take();
    if (t.type != Token::Type::kString && t.type != Token::Type::kName) {
      Fail(t, "the control's class");
    }
    for (const auto& k : kClasses) {
      if (EqualIgnoringCase(t.text, k.name)) {
        // The table's spelling is stored whatever the script's letter case, which the comparison
        // with "BUTTON" in Control depends on.
        c.class_name = k.name;
        c.kind = k.kind;
        return;
      }
    }
    // A class outside the table has to be quoted, so a misspelt bare word is an error; a quoted
    // one is kept as written with the kind kOther.
    if (t.type == Token::Type::kName) {
      Fail(t,
           "a control class (BUTTON, EDIT, LISTBOX, STATIC, COMBOBOX, SCROLLBAR or a quoted name)");
    }
    c.class_name = t.text;
    c.kind = ControlKind::kOther;
  }

  std::vector<Token> tokens_;  // ends with a kEnd token
  size_t pos_ = 0;
  const std::string& file_;
};

// Runs the directives and replaces #define'd names by their values, as the
// preprocessor would, giving the parser a list of plain tokens.
std::vector<Token> Preprocess(std::string_view text, const std::string& file) {
  Lexer lexer(text, file);
  // These names are told apart by letter case, unlike the keywords.
  std::map<std::string, int64_t, std::less<>> defines;
  std::vector<Token> out;
  // Puts in the finished value, not the text of the definition: after "#define A 2 - 1" the
  // expression 5 - A is 4, where pasted text would give 2.
  auto substitute = [&defines](Token t) {
    if (t.type == Token::Type::kName) {
      auto it = defines.find(t.text);
      if (it != defines.end()) {
        t.type = Token::Type::kNumber;
        t.value = it->second;
      }
    }
    return t;
  };
  for (;;) {
    Token t = lexer.Next(false);
    if (t.type == Token::Type::kEnd) {
      out.push_back(t);
      return out;
    }
    if (t.type != Token::Type::kDirective) {
      out.push_back(substitute(std::move(t)));
      continue;
    }
    if (t.text == "include") {
      // The included file is not opened, so a name it defines is known only if the script defines
      // it too or StyleValue has it.
      lexer.SkipLine();
      continue;
    }
    std::vector<Token> line;
    // The file may end inside a directive. That kEnd is not lost, as the next call of Next returns
    // it again.
    for (Token d = lexer.Next(true); d.type != Token::Type::kLineEnd && d.type != Token::Type::kEnd;
         d = lexer.Next(true)) {
      line.push_back(std::move(d));
    }
    if (t.text != "define") {
      lexer.Fail(t.line, "expected #define or #include, found '#" + t.text + "'");
    }
    if (line.empty() || line[0].type != Token::Type::kName) {
      Token where = line.empty() ? t : line[0];
      throw ResourceScriptError(
          file, where.line,
          "expected a name after #define, found " +
              (line.empty() ? std::string("the end of the line") : Describe(line[0])));
    }
    // The token has not been through substitute, so a name that already has a value can be defined
    // anew; the new value holds from here on.
    std::string name = line[0].text;
    int64_t value = 0;
    // A name without a value is defined as 0.
    if (line.size() > 1) {
      std::vector<Token> body;
      // Earlier names are replaced now, so with A as 1, "#define B A + 1" fixes B at 2 even if A
      // changes later.
      for (size_t i = 1; i < line.size(); ++i) body.push_back(substitute(line[i]));
      Token end;
      end.type = Token::Type::kEnd;
      // Gives an expression that breaks off, as in "#define A 1 +", the directive's line in its
      // error.
      end.line = t.line;
      body.push_back(end);
      value = Parser(std::move(body), file).DefineValue();
    }
    defines[name] = value;
  }
}

}  // namespace

// The first match wins. The pointer goes into `menus` and holds while that vector is unchanged.
const MenuTemplate* ResourceScript::FindMenu(std::string_view name) const {
  for (const MenuTemplate& m : menus) {
    if (EqualIgnoringCase(m.name, name)) return &m;
  }
  return nullptr;
}

const DialogTemplate* ResourceScript::FindDialog(std::string_view name) const {
  for (const DialogTemplate& d : dialogs) {
    if (EqualIgnoringCase(d.name, name)) return &d;
  }
  return nullptr;
}

ResourceScript ParseResourceScript(std::string_view text, std::string_view file_name) {
  // A copy that lives through the whole parse, because Lexer and Parser refer to it and
  // `file_name` is only a view.
  std::string file(file_name);
  return Parser(Preprocess(text, file), file).Script();
}

ResourceScript ReadResourceScript(const std::string& path) {
  std::string text;
  if (!ReadFileText(path, text)) throw ResourceScriptError(path, 0, "cannot read the file");
  return ParseResourceScript(text, path);
}

}  // namespace qm
