// No keyboard opens yet.
#include "browser/cvbr/engine/vkbrd.h"

int vkbrd_init(char*, char*) {
  return 0;
}

void vkbrd_close() {}

int vkbrd_is_active() {
  return 0;
}

int16_t vkbrd_run() {
  return VKBRD_RES_TIMEOUT;
}

int vkbrd_clean_dfs() {
  return 0;
}

int vkbrd_display_text(char*) {
  return 0;
}
