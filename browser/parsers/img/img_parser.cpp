// The image and barcode parser knows no command yet.
#include "browser/parsers/builtin_parsers.h"

namespace {
card_parser_cmd* img_getcmd(const char*) {
  return nullptr;
}
}  // namespace

const card_parser img_card_parser{"img", img_getcmd};
