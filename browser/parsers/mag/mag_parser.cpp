// The magnetic-stripe parser knows no command yet.
#include "browser/parsers/builtin_parsers.h"

namespace {
card_parser_cmd* mag_getcmd(const char*) {
  return nullptr;
}
}  // namespace

const card_parser mag_card_parser{"mag", mag_getcmd};
