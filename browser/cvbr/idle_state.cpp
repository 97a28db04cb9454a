#include "browser/cvbr/idle_state.h"

void CvbrExitIdleState() {}
