#include "platforms/terminal/pinentry/pinentry.h"

int PinEntry(pinentry_config*, pinentry_result*, uint32_t) {
  return PINENTRY_ERR_NO_PINPAD;
}
