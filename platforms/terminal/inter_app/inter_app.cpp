#include "platforms/terminal/inter_app/inter_app.h"

int AppSendReceive(char*, uint32_t, app_inout_buffs* buffs) {
  if (buffs != nullptr) buffs->size_out = 0;
  return 0;
}
