// The parsers keep no files yet: their storage has nothing to erase.
#include "browser/parsers/card_parsers.h"

int parser_full_destroy() {
  return 0;
}
