// No parser decides a verdict yet: writing one has nothing to do.
#include "browser/parsers/card_verdict.h"

int card_set_verdict(int) {
  return 0;
}
