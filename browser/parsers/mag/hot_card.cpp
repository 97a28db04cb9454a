// No hot-card list is read yet: every card counts as not listed.
#include "browser/parsers/hot_card.h"

int hcl_check_card(const char*) {
  return 1;
}
