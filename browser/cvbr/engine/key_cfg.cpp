/*
 * Reads "NAME:value;" entries into a key_cfg. One position runs through the text: field and
 * skip_blanks move it on in turn, and key_cfg_parse picks the slot by name. Entries that are
 * absent keep their 0, and a repeated name overwrites the earlier value.
 */
#include "browser/cvbr/engine/key_cfg.h"

#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t kFieldMax = 64;

void skip_blanks(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 33) ++pos;
}

// The text up to `stop` (not included), cut to kFieldMax characters; the
// position moves past the stop character.
std::string field(std::string_view text, std::size_t& pos, char stop) {
  const std::size_t end = text.find(stop, pos);
  const std::size_t last = end == std::string_view::npos ? text.size() : end;
  std::string out(text.substr(pos, std::min(last - pos, kFieldMax)));
  // Without a stop character the rest of the text is the field, so a last "BANK_ID:7" with no
  // semicolon still gives 7.
  pos = end == std::string_view::npos ? text.size() : end + 1;
  return out;
}

int32_t decimal(const std::string& value) {
  // strtol stops at the first non-digit; out-of-range values saturate.
  const long v = std::strtol(value.c_str(), nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

key_cfg key_cfg_parse(std::string_view text) {
  key_cfg cfg;
  std::size_t pos = 0;
  skip_blanks(text, pos);
  while (pos < text.size()) {
    const std::string name = field(text, pos, ':');
    skip_blanks(text, pos);
    const std::string value = field(text, pos, ';');
    skip_blanks(text, pos);
    // An unknown name leaves the loop before anything is stored; earlier entries stay.
    int32_t* slot = nullptr;
    if (name == "SEC_AREA")
      slot = &cfg.sarea_id;
    else if (name == "US_NUMBER")
      slot = &cfg.us_number;
    else if (name == "BANK_ID")
      slot = &cfg.bank_id;
    else
      break;
    *slot = decimal(value);
  }
  return cfg;
}
