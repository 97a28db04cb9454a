// Until the kernel runs transactions, none reaches cardholder verification:
// a PIN given to it is out of sequence.
#include "platforms/simulator/simulation/api/amg_emv.h"

std::int16_t amgEmvSetPinandVerify(std::uint8_t*, psyPid_t) { return AMG_ERR_CALLS_SEQUENCE; }
