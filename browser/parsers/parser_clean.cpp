// No card variable is reset yet: the shared "clean" has nothing to do.
#include "browser/parsers/card_parser.h"

int exec_parser_clean(int, uint32_t*) {
  return 0;
}
