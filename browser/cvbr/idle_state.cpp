/*
 * Calls through a replaceable entry whose fallback does nothing.
 */
#include "browser/cvbr/idle_state.h"

zuk::Entry<void()> cvbr_exit_idle_entry{"cvbr_exit_idle", [] {}};

void CvbrExitIdleState() {
  cvbr_exit_idle_entry();
}
