// No call can be made yet, so the stack stays empty.
#include "browser/cvbr/engine/calls.h"

#include "browser/cvbr/engine/cvbr_errors.h"

int CallDo(CallScrProps*, char* next_uri) {
  if (next_uri != nullptr) next_uri[0] = '\0';
  return CVBR_ERR_VAS_STACK;
}

int CallVasEnd(char* uri) {
  if (uri != nullptr) uri[0] = '\0';
  return CVBR_ERR_VAS_STACK_EMPTY;
}

void CallsCancel() {}
