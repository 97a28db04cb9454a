// Parser of date patterns ("DD.MM.YYYY HH:mm", "hh:mm AM/PM", "YYYY/MM/DD GMT").
#include <array>
#include <cstring>
#include <limits>

#include "varlib/format_mask.h"
#include "varlib/varlib_errors.h"

namespace {

constexpr zuk::Error kInvalid{VARLIB_ERR_INVALID_FORMATTER};

struct Token {
  std::string_view text;
  frmt_type type;
};

// Longer tokens first, so that "YYYY" is not read as two "YY".
constexpr std::array<Token, 17> kTokens = {{
    {"YYYY", FRMT_YYYY}, {"yyyy", FRMT_YYYY}, {"YY", FRMT_YY},     {"yy", FRMT_YY},
    {"MM", FRMT_MM},     {"DD", FRMT_DD},     {"dd", FRMT_DD},     {"HH", FRMT_HH},
    {"hh", FRMT_HH},     {"mm", FRMT_MN},     {"SS", FRMT_SS},     {"ss", FRMT_SS},
    {"AM/PM", FRMT_AMPM}, {"am/pm", FRMT_AMPM_LC}, {"GMT", FRMT_GMT}, {"gmt", FRMT_GMT},
    {"", FRMT_EMPTY},
}};

// Letters that only ever begin a token; alone they are an error.
bool token_letter(char c) { return c != '\0' && std::strchr("DHMSYdhmsy", c) != nullptr; }

int token_width(frmt_type type) {
  switch (type) {
    case FRMT_YYYY: return 4;
    case FRMT_AMPM:
    case FRMT_AMPM_LC: return 5;
    case FRMT_GMT: return 3;
    default: return 2;
  }
}

void add_literal(frmt_array& array, std::size_t offset) {
  ++array.len_asis;
  frmt_add_literal(array.items, offset);
}

// The string mask of a date being typed: digit positions for the numbers,
// character positions for the AM/PM marker and GMT, the literals escaped.
std::string input_mask_text(const frmt_mask& mask) {
  std::string out;
  for (const frmt_item& item : mask.left.items) {
    switch (item.type) {
      case FRMT_YYYY: out += "n4"; break;
      case FRMT_AMPM:
      case FRMT_AMPM_LC: out += "c2"; break;
      case FRMT_GMT: out += "c3"; break;
      case FRMT_PATT:
        for (char c : mask.literal(item)) {
          if (c == '#' || c == '*' || c == 'c' || c == 'n' || c == '\\') out += '\\';
          out += c;
        }
        break;
      default: out += "n2"; break;
    }
  }
  return out;
}

}  // namespace

zuk::Result<frmt_mask_ptr> frmt_parse_date(std::string_view text) {
  if (text.size() > std::numeric_limits<uint16_t>::max()) return kInvalid;
  auto mask = std::make_shared<frmt_mask>();
  mask->type = TML_VAR_DATE;
  mask->text = text;
  bool seen[FRMT_EMPTY + 1] = {};
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\\') {
      if (i + 1 >= text.size() || !(token_letter(text[i + 1]) || text[i + 1] == '\\')) return kInvalid;
      add_literal(mask->left, i + 1);
      i += 2;
      continue;
    }
    const Token* found = nullptr;
    for (const Token& token : kTokens) {
      if (!token.text.empty() && text.substr(i, token.text.size()) == token.text) {
        found = &token;
        break;
      }
    }
    if (found == nullptr) {
      if (token_letter(c)) return kInvalid;
      add_literal(mask->left, i);
      ++i;
      continue;
    }
    // Each token once; the two spellings of the 12-hour marker are one token.
    const frmt_type kind = found->type == FRMT_AMPM_LC ? FRMT_AMPM : found->type;
    if (seen[kind]) return kInvalid;
    seen[kind] = true;
    frmt_item item;
    item.type = found->type;
    mask->left.items.push_back(item);
    mask->date_width += token_width(found->type);
    if (kind == FRMT_AMPM) mask->has_ampm = true;
    if (kind == FRMT_GMT) mask->has_gmt = true;
    i += found->text.size();
  }
  auto input = frmt_parse_string(input_mask_text(*mask));
  if (!input) return zuk::Error{input.error()};
  mask->input_mask = std::move(*input);
  return frmt_mask_ptr(std::move(mask));
}
