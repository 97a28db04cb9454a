/*
 * Empties next-screen records and log-record names, and hands a record's contents from one owner
 * to another.
 */
#include "browser/rnm/rnm_nextsc.h"

#include <iterator>

void clean_next_sc(NextSc* nextsc) {
  if (nextsc == nullptr) return;
  VarlibValrefFree(&nextsc->uri);
  nextsc->variants.clear();
}

void move_next_sc(NextSc* trg, NextSc* src) {
  VarlibValrefMove(&trg->uri, &src->uri);
  // `trg` and `src` must be different records, or this would drop the variants about to be moved.
  trg->variants.clear();
  trg->variants.insert(trg->variants.end(), std::make_move_iterator(src->variants.begin()),
                       std::make_move_iterator(src->variants.end()));
  *src = NextSc{};
}

void clean_logrec(logrec_ref* logrec) {
  if (logrec != nullptr) logrec->name = std::string{};
}
