/*
 * Hands the key to a replaceable entry; its fallback returns 0.
 */
#include "browser/cvbr/sys_key.h"

zuk::Entry<int(int)> cvbr_sys_key_entry{"cvbr_sys_key", [](int) { return 0; }};

int CvbrSysKeyProcess(int key) {
  return cvbr_sys_key_entry(key);
}
