// No chip-card parser exists yet: opening, resetting and closing it have
// nothing to do.
#include "browser/parsers/card_parsers.h"

int icc_emv_open() {
  return 0;
}

int icc_emv_reset() {
  return 0;
}

int icc_emv_close() {
  return 0;
}
