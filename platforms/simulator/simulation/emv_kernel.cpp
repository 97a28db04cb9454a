// Until the kernel runs transactions, no payment opens: every step is
// early, and a PIN given to it is out of sequence.
#include "platforms/simulator/simulation/api/amg.h"
#include "platforms/simulator/simulation/api/amg_emv.h"

std::int16_t amgEmvSetPinandVerify(std::uint8_t*, psyPid_t) { return AMG_ERR_CALLS_SEQUENCE; }

std::int16_t amgSelectionCriteriaAdd(std::uint8_t, std::uint16_t, const void*) { return AMG_ERR_CRITERIA_UNKNOWN; }
std::int16_t amgSelectionCriteriaDel(std::uint8_t) { return AMG_ERR_CRITERIA_UNKNOWN; }
std::int16_t amgAskSelection(amgSelectionResult_t*, std::uint16_t, std::uint16_t, std::uint8_t*) {
  return AMG_ERR_SESSION_NOT_OPENED;
}
std::int16_t amgEmvFinalSelect(const char*, amgElementAidCandidate_t*, amgSelectionResult_t*, void*, std::uint16_t,
                               std::uint8_t*) {
  return AMG_ERR_SESSION_NOT_OPENED;
}
void amgEmvSelectStatus(amgEmvSelectionDebug_t* pSelectStatus) {
  if (pSelectStatus) pSelectStatus->nbSelect = 0;
}
std::int16_t amgEmvSelectData(std::uint8_t, const std::uint8_t*, const std::uint8_t*, std::uint16_t, std::uint8_t*) {
  return AMG_ERR_CHANNEL;
}
std::int16_t amgEmvRsaKeyCheck(const amgRsaKeyCheckData_t*) { return 0; }
std::int16_t amgEmvSelectGetVersion(std::uint8_t*, std::uint8_t*) { return ERR_INVALID_PARAMETER; }
std::int16_t amgEmvTransacGetVersion(std::uint8_t*, std::uint8_t*) { return ERR_INVALID_PARAMETER; }

std::int16_t amgInitPayment(const char*, void*) { return AMG_ERR_CARD_PROCESSING; }
std::int16_t amgEndPayment() { return AMG_ERR_SESSION_ALREADY_ENDED; }
std::int16_t amgEmvInitContext(const char*, std::uint8_t, std::uint8_t*, const std::uint8_t*, const std::uint8_t*,
                               std::uint8_t, std::uint8_t*, std::uint16_t, std::uint8_t*) {
  return AMG_MANDATORY_FUNCTION_NOT_PERFORMED;
}
std::int16_t amgEmvTransactionPreparation(const std::uint8_t*, const std::uint8_t*, std::uint16_t, std::uint8_t*,
                                          std::uint16_t, std::uint8_t*) {
  return AMG_MANDATORY_FUNCTION_NOT_PERFORMED;
}
std::int16_t amgEmvDataAuthentication(const std::uint8_t*, const std::uint8_t*, std::uint16_t, std::uint8_t*,
                                      std::uint16_t, std::uint8_t*) {
  return AMG_MANDATORY_FUNCTION_NOT_PERFORMED;
}
std::int16_t amgEmvCardHolderVerification(amgEMVCVEntryOption_t, const std::uint8_t*, const std::uint8_t*,
                                          std::uint16_t, std::uint8_t*, std::uint16_t, std::uint8_t*) {
  return AMG_MANDATORY_FUNCTION_NOT_PERFORMED;
}
std::int16_t amgEmvTransactionValidation(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*,
                                         std::uint16_t, std::uint8_t*, std::uint16_t, std::uint8_t*) {
  return AMG_MANDATORY_FUNCTION_NOT_PERFORMED;
}
std::int16_t amgEmvActionAnalysis(const std::uint8_t*, const std::uint8_t*, std::uint16_t, std::uint8_t*,
                                  std::uint16_t, std::uint8_t*) {
  return AMG_MANDATORY_FUNCTION_NOT_PERFORMED;
}
std::int16_t amgEmvTransactionCompletion(std::uint8_t, const std::uint8_t*, const std::uint8_t*, const std::uint8_t*,
                                         std::uint16_t, std::uint8_t*) {
  return AMG_MANDATORY_FUNCTION_NOT_PERFORMED;
}
std::int16_t amgEmvGetData(const std::uint8_t*, std::uint16_t, std::uint8_t*) {
  return AMG_MANDATORY_FUNCTION_NOT_PERFORMED;
}
std::int16_t amgEmvCloseContext() { return 0; }
