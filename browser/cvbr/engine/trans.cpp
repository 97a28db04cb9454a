// Transactions cannot run yet: a step always fails.
#include "browser/cvbr/engine/trans.h"

namespace {

// "Error during Transaction process."
constexpr int kTransErr = -34603;

}  // namespace

int TransInit() {
  return 0;
}

int TransRun(tml_scope*, TransScrProps*, char* uri) {
  if (uri != nullptr) uri[0] = '\0';
  return kTransErr;
}

int TransExit() {
  return 0;
}

int TransFullDestroy() {
  return 0;
}
