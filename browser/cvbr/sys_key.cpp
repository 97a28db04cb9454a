#include "browser/cvbr/sys_key.h"

int CvbrSysKeyProcess(int) { return 0; }
