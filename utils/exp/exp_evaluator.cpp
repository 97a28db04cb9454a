// A recursive-descent parser that evaluates as it reduces. Precedence, lowest
// first: "," list; assignments (right); "?:" (right); "||"; "&&"; "==" "!=";
// "<" "<=" ">" ">="; "+" "-"; "*" "/"; unary "-" "+"; "**" (right);
// primaries. Every operand is evaluated, as each reduction of the grammar
// runs its action: "&&", "||" and "?:" do not short-circuit.
#include "utils/exp/exp_evaluator.h"

#include <cmath>
#include <new>
#include <string>

#include "utils/common/module_state.h"
#include "utils/exp/exp_functions.h"
#include "utils/exp/exp_lexer.h"
#include "utils/exp/exp_limits.h"
#include "utils/exp/exp_store.h"

namespace {

// Unwinds the parse at the first diagnosis.
struct ParseAbort {
  // The value evaluate() returns: kSyntaxError or kSemanticError.
  int code;
};

double truth(bool b) { return b ? 1 : 0; }

bool is_assignment(ExpTok kind) {
  return kind == ExpTok::Assign || kind == ExpTok::AddAssign || kind == ExpTok::SubAssign ||
         kind == ExpTok::MulAssign || kind == ExpTok::DivAssign;
}

}  // namespace

// Each parsing method starts with tok_ on the first token of its construct and leaves it on the
// first token after it. The stacks, symbols and error record live in the evaluator; an abort
// leaves them as they are, and the next evaluate() clears them.
class ExpParser {
 public:
  ExpParser(ExpEvaluator& ev, std::string_view text) : ev_(ev), lex_(text) { advance(); }

  // input: expressions followed by the end of the text.
  void input() {
    // The list's value is dropped here: results leave the parser only through the symbol table.
    expressions();
    // Catches leftovers such as the second number in "1 2".
    if (tok_.kind != ExpTok::End) unexpected();
  }

 private:
  // Counts one level of nesting for the life of a parsing function.
  class Nesting {
   public:
    // Held by expression, conditional, unary and primary. Every recursion of the grammar passes
    // through one of them, so the limit bounds them all. If the constructor throws, the destructor
    // does not run and depth_ stays raised, which is harmless because the parser is abandoned.
    explicit Nesting(ExpParser& p) : p_(p) {
      if (++p_.depth_ > EXP_NESTING_MAX) p_.semantic("Parser Stack Overflow");
    }
    ~Nesting() { --p_.depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    ExpParser& p_;
  };

  void advance() { tok_ = lex_.next(); }

  [[noreturn]] void fail(int code, std::string message) {
    // The position is the current token's. For an error found while reducing, such as a zero
    // divisor, that is the token after the operand.
    if (ev_.error_.message.empty()) ev_.error_ = ErrorRecord{std::move(message), tok_.line, tok_.column};
    throw ParseAbort{code};
  }
  [[noreturn]] void semantic(const char* message) { fail(ExpEvaluator::kSemanticError, message); }

  [[noreturn]] void unexpected() {
    if (tok_.missing != nullptr) fail(ExpEvaluator::kSyntaxError, std::string("Missing ") + tok_.missing);
    if (tok_.text.empty()) fail(ExpEvaluator::kSyntaxError, "Unexpected input");
    fail(ExpEvaluator::kSyntaxError, std::string("Unexpected '") + tok_.text.front() + "'");
  }

  void expect(ExpTok kind, const char* what) {
    if (tok_.kind == kind) return advance();
    // A bad token is reported as itself, not as the absence of what was expected here.
    if (tok_.kind == ExpTok::Bad) unexpected();
    fail(ExpEvaluator::kSyntaxError, std::string("Missing ") + what);
  }

  // A name occupies its characters and a terminator on the character stack
  // from its scanning until its reduction.
  void push_name(std::string_view name) {
    const std::size_t size = name.size() + 1;
    // In "x = y = 1" both names are held while the 1 is parsed, taking 2 + 2 bytes.
    if (ev_.chars_used_ + size > EXP_CHAR_STACK) semantic("Character Stack Overflow");
    ev_.chars_used_ += size;
  }
  void pop_name(std::string_view name) { ev_.chars_used_ -= name.size() + 1; }

  // The symbol of that name; a new one starts with the store's value.
  VariableDescriptor& symbol(std::string_view name) {
    if (VariableDescriptor* found = ev_.symbols_.find(name)) return *found;
    // Checked before inserting, since insert() returns null on a full table and the result is
    // dereferenced. The reference returned holds only until the next insertion, which may shift
    // the elements.
    if (ev_.symbols_.symbols().size() >= EXP_SYMBOL_MAX) semantic("Symbol Table Full");
    return *ev_.symbols_.insert(name, exp_store_value(ev_.scope, name));
  }

  double divide(double a, double b) {
    // Also true for negative zero.
    if (b == 0) semantic("Divide by Zero");
    return a / b;
  }

  // expressions: expression { "," expression }; the value is the first's,
  // which is what a leading assignment takes.
  double expressions() {
    const double first = expression();
    while (tok_.kind == ExpTok::Comma) {
      advance();
      expression();
    }
    return first;
  }

  // expression: name assignment-operator expression | conditional.
  double expression() {
    Nesting nesting(*this);
    if (tok_.kind == ExpTok::Name) {
      // Looks one token ahead on a copy of the lexer, so lex_ has not moved if this turns out not
      // to be an assignment.
      ExpLexer ahead = lex_;
      const ExpTok following = ahead.next().kind;
      if (is_assignment(following)) {
        // A view into the parsed text, so it outlives the tokens that the two advances overwrite.
        const std::string_view name = tok_.text;
        push_name(name);
        advance();
        advance();
        const double value = expression();
        // Looked up only after the right side, which may insert symbols and move this one. The
        // target's old value is therefore read late: "x += (x = 3)" gives 6.
        VariableDescriptor& target = symbol(name);
        switch (following) {
          case ExpTok::AddAssign: target.value += value; break;
          case ExpTok::SubAssign: target.value -= value; break;
          case ExpTok::MulAssign: target.value *= value; break;
          case ExpTok::DivAssign: target.value = divide(target.value, value); break;
          default: target.value = value; break;
        }
        const double result = target.value;
        pop_name(name);
        return result;
      }
    }
    return conditional();
  }

  // conditional: logical_or [ "?" expression ":" conditional ]
  double conditional() {
    Nesting nesting(*this);
    const double condition = logical_or();
    if (tok_.kind != ExpTok::Question) return condition;
    advance();
    const double when_true = expression();
    expect(ExpTok::Colon, "':'");
    // Both branches have run by the time one is chosen, so "0 ? 1/0 : 2" fails. The last operand
    // is a conditional, not an expression: in "1 ? 2 : y = 3" the "=" is unexpected unless the
    // assignment is in parentheses.
    const double when_false = conditional();
    return condition != 0 ? when_true : when_false;
  }

  double logical_or() {
    double value = logical_and();
    while (tok_.kind == ExpTok::OrOr) {
      advance();
      // Parsed into a variable first. Called inside the "||" below, the parse itself would be
      // skipped for a non-zero left side and its tokens left unread.
      const double right = logical_and();
      value = truth(value != 0 || right != 0);
    }
    return value;
  }

  double logical_and() {
    double value = equality();
    while (tok_.kind == ExpTok::AndAnd) {
      advance();
      // Kept out of the "&&" for the same reason as in logical_or().
      const double right = equality();
      value = truth(value != 0 && right != 0);
    }
    return value;
  }

  double equality() {
    // Groups from the left: "3 == 3 == 1" compares 1 with 1 and gives 1.
    double value = relational();
    while (tok_.kind == ExpTok::Eq || tok_.kind == ExpTok::Ne) {
      const bool equal = tok_.kind == ExpTok::Eq;
      advance();
      const double right = relational();
      value = truth(equal ? value == right : value != right);
    }
    return value;
  }

  double relational() {
    double value = additive();
    for (;;) {
      // Saved because advance() replaces tok_ before the operator is applied. Chains compare the
      // truth value: "5 > 3 > 1" becomes 1 > 1, which is 0.
      const ExpTok op = tok_.kind;
      if (op != ExpTok::Lt && op != ExpTok::Le && op != ExpTok::Gt && op != ExpTok::Ge) return value;
      advance();
      const double right = additive();
      switch (op) {
        case ExpTok::Lt: value = truth(value < right); break;
        case ExpTok::Le: value = truth(value <= right); break;
        case ExpTok::Gt: value = truth(value > right); break;
        default: value = truth(value >= right); break;
      }
    }
  }

  double additive() {
    // The loop groups from the left, so "10 - 4 - 3" is 3; recursing on the right would give 9.
    double value = multiplicative();
    while (tok_.kind == ExpTok::Plus || tok_.kind == ExpTok::Minus) {
      const bool plus = tok_.kind == ExpTok::Plus;
      advance();
      const double right = multiplicative();
      value = plus ? value + right : value - right;
    }
    return value;
  }

  double multiplicative() {
    double value = unary();
    while (tok_.kind == ExpTok::Star || tok_.kind == ExpTok::Slash) {
      const bool times = tok_.kind == ExpTok::Star;
      advance();
      const double right = unary();
      value = times ? value * right : divide(value, right);
    }
    return value;
  }

  // unary: factor | "-" unary | "+" unary
  double unary() {
    Nesting nesting(*this);
    if (tok_.kind == ExpTok::Minus) {
      advance();
      // The sign applies after any power in its operand: "-2 ** 2" is -4.
      return -unary();
    }
    if (tok_.kind == ExpTok::Plus) {
      advance();
      return unary();
    }
    return factor();
  }

  // factor: primary [ "**" unary ]
  double factor() {
    const double base = primary();
    if (tok_.kind != ExpTok::Power) return base;
    advance();
    // The exponent is a unary, which allows "2 ** -1" and, through factor(), groups from the
    // right: "2 ** 3 ** 2" is 2 ** 9, or 512.
    return std::pow(base, unary());
  }

  // primary: real | name | name "(" arguments ")" | "(" expression ")" | "!" primary
  double primary() {
    Nesting nesting(*this);
    switch (tok_.kind) {
      case ExpTok::Number: {
        const double value = tok_.number;
        advance();
        return value;
      }
      case ExpTok::Name: {
        const std::string_view name = tok_.text;
        push_name(name);
        advance();
        // Only the "(" makes a name a function. Without it even "sin" is a variable and takes a
        // place in the symbol table.
        const double value = tok_.kind == ExpTok::LParen ? call(name) : symbol(name).value;
        pop_name(name);
        return value;
      }
      case ExpTok::LParen: {
        advance();
        // One expression, not a list: "(1, 2)" fails with a missing ")".
        const double value = expression();
        expect(ExpTok::RParen, "')'");
        return value;
      }
      case ExpTok::Not: {
        advance();
        // "!" takes a primary, so it binds tighter than "**" and "!-1" is a syntax error.
        return truth(primary() == 0);
      }
      default: unexpected();
    }
  }

  // The current token is the "(" after the function's name.
  double call(std::string_view name) {
    advance();
    // Marks where this call's arguments begin, above those of the calls around it. In "atan2(1,
    // fmod(7, 4))" the inner base is 1: fmod sees 7 and 4, the stack is cut back to one entry, and
    // its result 3 is pushed as the second argument.
    const std::size_t base = ev_.args_.size();
    if (tok_.kind != ExpTok::RParen) {
      for (;;) {
        const double arg = expression();
        if (ev_.args_.size() >= EXP_ARG_STACK) semantic("Argument Stack Full");
        ev_.args_.push_back(arg);
        if (tok_.kind != ExpTok::Comma) break;
        advance();
      }
    }
    expect(ExpTok::RParen, "')'");
    // Looked up after the closing parenthesis, so a syntax error in the arguments is diagnosed
    // before an unknown name.
    const ExpFunction* function = exp_find_function(name);
    if (function == nullptr) semantic("Unknown Function");
    const auto value = function->handler(std::span<const double>(ev_.args_).subspan(base));
    if (!value) semantic("Wrong Number of Arguments");
    ev_.args_.resize(base);
    return *value;
  }

  ExpEvaluator& ev_;
  ExpLexer lex_;
  ExpToken tok_;
  int depth_ = 0;
};

void ExpEvaluator::reset() {
  symbols_.clear();
  args_.clear();
  chars_used_ = 0;
  error_ = ErrorRecord{};
  scope = nullptr;
}

int ExpEvaluator::evaluate(std::string_view text) {
  // The scope is not cleared here, unlike in reset(), because the caller sets it just before this
  // call.
  symbols_.clear();
  args_.clear();
  args_.reserve(EXP_ARG_STACK);
  chars_used_ = 0;
  error_ = ErrorRecord{};
  try {
    ExpParser parser(*this, text);
    parser.input();
    return kSuccess;
  } catch (const ParseAbort& abort) {
    return abort.code;
  } catch (const std::bad_alloc&) {
    // Running out of memory leaves the error record without a message.
    return kSemanticError;
  }
}

ExpEvaluator& exp_evaluator() {
  // Built on first use, so it does not depend on the order in which static objects are
  // constructed.
  static ExpEvaluator evaluator;
  return evaluator;
}

namespace {

// The callback fetches the evaluator only when it runs.
const zuk::StateReset reset_exp_evaluator{"exp_evaluator", [] { exp_evaluator().reset(); }};

}  // namespace
