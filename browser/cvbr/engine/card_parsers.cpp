// No card parser exists yet: opening, resetting and closing have nothing to
// do, and no application is known.
#include "browser/cvbr/engine/card_parsers.h"

int icc_emv_open() {
  return 0;
}

int icc_emv_reset() {
  return 0;
}

int icc_emv_close() {
  return 0;
}

int icc_getListOfAID(void*, int) {
  return 0;
}

int parser_full_destroy() {
  return 0;
}
