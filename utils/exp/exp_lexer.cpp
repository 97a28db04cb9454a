/*
 * Cuts a text into tokens on demand: each call skips blanks and comments, notes the position, then
 * chooses number, name or operator by the first character. A lexer is just a view and a few
 * counters, so a copy serves as lookahead, but the text must outlive the lexer and its tokens.
 * Errors come back as Bad tokens, leaving the message to the caller.
 */
#include "utils/exp/exp_lexer.h"

#include <algorithm>
#include <cmath>

#include "utils/common/char_class.h"

namespace {

using zuk::is_digit;
// ASCII letters only, so "a_b" is the name "a" followed by a bad "_".
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Exponents beyond this overflow or underflow a double anyway.
constexpr int kExponentCap = 10000;

}  // namespace

bool ExpLexer::skip_blanks() {
  while (more()) {
    const char c = at();
    if (c == '\n') {
      ++pos_;
      ++line_;
      line_start_ = pos_;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      ++pos_;
    } else if (c == '/' && at(1) == '/') {
      while (more() && at() != '\n') ++pos_;
    } else if (c == '/' && at(1) == '*') {
      pos_ += 2;
      while (more() && !(at() == '*' && at(1) == '/')) {
        if (at() == '\n') {
          ++line_;
          // One past the newline, which is itself skipped only below.
          line_start_ = pos_ + 1;
        }
        ++pos_;
      }
      if (!more()) return false;
      pos_ += 2;
    } else {
      break;
    }
  }
  return true;
}

// A real: digits with an optional "." and fraction, or "." and a fraction,
// then an optional exponent. The integer part accumulates left to right and
// the fraction right to left, each step one exact digit and one rounding.
void ExpLexer::scan_number(ExpToken& tok) {
  const std::size_t start = pos_;
  double value = 0;
  while (is_digit(at())) value = value * 10 + (text_[pos_++] - '0');
  // Digits after the point are optional here: "5." is 5.
  if (at() == '.') {
    ++pos_;
    const std::size_t frac_start = pos_;
    while (is_digit(at())) ++pos_;
    double fraction = 0;
    // For ".25" this goes (5 + 0) / 10 = 0.5, then (2 + 0.5) / 10 = 0.25.
    for (std::size_t i = pos_; i > frac_start; --i) fraction = (text_[i - 1] - '0' + fraction) / 10;
    value += fraction;
  }
  if (at() == 'e' || at() == 'E') {
    ++pos_;
    bool negative = false;
    if (at() == '+' || at() == '-') negative = text_[pos_++] == '-';
    if (!is_digit(at())) {
      tok.kind = ExpTok::Bad;
      // Empty when the text ends here, as in "2e".
      tok.text = text_.substr(pos_, more() ? 1 : 0);
      return;
    }
    int exponent = 0;
    while (is_digit(at())) {
      // The cap also keeps the int from overflowing on a long run of digits.
      exponent = std::min(exponent * 10 + (text_[pos_++] - '0'), kExponentCap);
    }
    // Powers of ten up to 1e22 are exact, so 1.5e2 is exactly 150.
    const double scale = std::pow(10.0, exponent);
    // Dividing by the exact power avoids a factor such as 0.1, which a double cannot hold exactly.
    value = negative ? value / scale : value * scale;
  }
  tok.kind = ExpTok::Number;
  tok.text = text_.substr(start, pos_ - start);
  tok.number = value;
}

ExpToken ExpLexer::next() {
  ExpToken tok;
  const bool closed = skip_blanks();
  tok.line = line_;
  // Taken after the blanks, so it points at the token itself, or at the end of the text for an
  // open comment.
  tok.column = static_cast<int>(pos_ - line_start_) + 1;
  if (!closed) {
    tok.kind = ExpTok::Bad;
    tok.missing = "'*/'";
    return tok;
  }
  if (!more()) return tok;  // End

  const char c = at();
  const std::size_t start = pos_;
  if (is_digit(c) || (c == '.' && is_digit(at(1)))) {
    scan_number(tok);
    return tok;
  }
  if (is_letter(c)) {
    while (is_letter(at()) || is_digit(at())) ++pos_;
    tok.kind = ExpTok::Name;
    tok.text = text_.substr(start, pos_ - start);
    return tok;
  }

  // '\0' at the end of the text, which matches no operator. Each case below prefers the
  // two-character operator.
  const char n = at(1);
  auto op = [&](ExpTok kind, std::size_t length) {
    tok.kind = kind;
    tok.text = text_.substr(start, length);
    pos_ += length;
    return tok;
  };
  switch (c) {
    case ',': return op(ExpTok::Comma, 1);
    case '?': return op(ExpTok::Question, 1);
    case ':': return op(ExpTok::Colon, 1);
    case '(': return op(ExpTok::LParen, 1);
    case ')': return op(ExpTok::RParen, 1);
    case '=': return n == '=' ? op(ExpTok::Eq, 2) : op(ExpTok::Assign, 1);
    case '!': return n == '=' ? op(ExpTok::Ne, 2) : op(ExpTok::Not, 1);
    case '<': return n == '=' ? op(ExpTok::Le, 2) : op(ExpTok::Lt, 1);
    case '>': return n == '=' ? op(ExpTok::Ge, 2) : op(ExpTok::Gt, 1);
    case '+': return n == '=' ? op(ExpTok::AddAssign, 2) : op(ExpTok::Plus, 1);
    case '-': return n == '=' ? op(ExpTok::SubAssign, 2) : op(ExpTok::Minus, 1);
    case '/': return n == '=' ? op(ExpTok::DivAssign, 2) : op(ExpTok::Slash, 1);
    case '*':
      if (n == '*') return op(ExpTok::Power, 2);
      return n == '=' ? op(ExpTok::MulAssign, 2) : op(ExpTok::Star, 1);
    case '|':
      if (n == '|') return op(ExpTok::OrOr, 2);
      break;
    case '&':
      if (n == '&') return op(ExpTok::AndAnd, 2);
      break;
    default: break;
  }
  // A lone "|" or "&" ends here too. pos_ does not move, so another call would return the same
  // token; the caller has to stop at a Bad one.
  tok.kind = ExpTok::Bad;
  tok.text = text_.substr(start, 1);
  return tok;
}
