/*
 * Forwards session start and end to amg, returning its results unchanged.
 */
#include "platforms/terminal/emv/emv_payment.h"

#include "platforms/simulator/simulation/api/amg.h"

int EmvInitPayment() {
  // The same text as EMV_CHANNEL in emv_kernel.h.
  return amgInitPayment("DEFAULT", nullptr);
}

int EmvEndPayment() {
  return amgEndPayment();
}
