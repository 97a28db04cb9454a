// Tokens of an expression: numbers, names, operators; blanks and comments
// ("/* */" and "//" to the end of the line) are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class ExpTok : std::uint8_t {
  End,
  Number,
  Name,
  Comma,
  Assign,
  AddAssign,
  SubAssign,
  MulAssign,
  DivAssign,
  Question,
  Colon,
  OrOr,
  AndAnd,
  Eq,
  Ne,
  Lt,
  Le,
  Gt,
  Ge,
  Plus,
  Minus,
  Star,
  Slash,
  Power,
  Not,
  LParen,
  RParen,
  Bad,  // text starts at the offending character (empty at the end)
};

struct ExpToken {
  ExpTok kind = ExpTok::End;
  std::string_view text;
  double number = 0;
  // Set on a Bad token for a construct left open, e.g. "'*/'".
  const char* missing = nullptr;
  int line = 1;
  int column = 1;
};

class ExpLexer {
 public:
  explicit ExpLexer(std::string_view text) : text_(text) {}

  ExpToken next();

 private:
  // False for a comment left open.
  bool skip_blanks();
  void scan_number(ExpToken& tok);
  bool more(std::size_t ahead = 0) const { return pos_ + ahead < text_.size(); }
  char at(std::size_t ahead = 0) const { return more(ahead) ? text_[pos_ + ahead] : '\0'; }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
  std::size_t line_start_ = 0;
};
