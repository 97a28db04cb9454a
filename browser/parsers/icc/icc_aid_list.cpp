// The terminal manager's view of the AID list: `table` is a
// table_aid_descriptor, `count` bounds its rows.
#include "browser/parsers/card_parsers.h"
#include "browser/parsers/icc/icc_selection.h"

int icc_getListOfAID(void* table, int count) {
  if (table == nullptr || count <= 0) return 0;  // no row asked for
  int done = 0;
  const int rc = icc_get_aid_list(static_cast<table_aid_descriptor*>(table), count, &done, 0);
  return rc != 0 ? rc : done;
}
