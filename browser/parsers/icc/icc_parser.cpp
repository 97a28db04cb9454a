// The chip-card parser knows no command yet.
#include "browser/parsers/builtin_parsers.h"

namespace {
card_parser_cmd* icc_emv_getcmd(const char*) {
  return nullptr;
}
}  // namespace

const card_parser icc_emv_card_parser{"icc_emv", icc_emv_getcmd};
