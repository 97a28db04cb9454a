// A screen's next-screen record (the default address and the key variants)
// and a log-record reference, with their release and transfer.
#pragma once

#include <string>
#include <vector>

#include "varlib/logic/compiled_logic.h"
#include "varlib/logic/valref.h"

struct NextSc {
  std::vector<tml_variant> variants;
  valref uri;
};

// A log record the screen declares, by name.
struct logrec_ref {
  std::string name;
};

// Releases the address and every variant; null is ignored.
void clean_next_sc(NextSc* nextsc);
// Moves `src`'s address and variants to `trg` (appended to an emptied list);
// `src` is left cleared.
void move_next_sc(NextSc* trg, NextSc* src);
void clean_logrec(logrec_ref* logrec);
