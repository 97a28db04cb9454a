// No chip-card configuration is read yet: no application is known.
#include "browser/parsers/card_parsers.h"

int icc_getListOfAID(void*, int) {
  return 0;
}
