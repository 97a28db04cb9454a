// The plug-in data parser knows no command yet.
#include "browser/parsers/builtin_parsers.h"

namespace {
card_parser_cmd* pam_getcmd(const char*) {
  return nullptr;
}
}  // namespace

const card_parser pam_card_parser{"pam", pam_getcmd};
