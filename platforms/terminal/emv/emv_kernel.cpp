/*
 * Forwards the steps of a chip-card transaction to the amg kernel, filling in the fixed arguments
 * and handing the kernel's result code back as it came. The version queries share version_of,
 * which cuts a short text out of a larger record, and EmvSetPinLength makes no call. No state is
 * kept here, so whatever one step leaves for the next lies in the kernel or in the caller's
 * buffers.
 */
#include "platforms/terminal/emv/emv_kernel.h"

#include <cstring>

namespace {

// Shared by the add and delete calls, so that both address the same kind of criteria.
constexpr uint8_t kCriteriaAidList = 2;
constexpr uint8_t kVersionKind = 3;
// The text takes bytes 32 to 37 of the record: 32 + EMV_VERSION_SIZE is 38, within its 46 bytes.
constexpr std::size_t kVersionAt = 32;

// The version text of a 46-byte version record.
int version_of(int16_t (*get)(uint8_t*, uint8_t*), uint8_t* out) {
  // The getter takes a non-const pointer, so the constant is copied into a local.
  uint8_t kind = kVersionKind;
  amgEmvVersion_t record{};
  const int rc = get(&kind, reinterpret_cast<uint8_t*>(&record));
  // The copy does not wait for `rc`: after a failure the buffer receives whatever the record
  // holds, six zero bytes if the getter wrote nothing, so only the result code tells whether the
  // text counts. With a null `out` the getter still runs and its code is returned.
  if (out != nullptr) std::memcpy(out, reinterpret_cast<const uint8_t*>(&record) + kVersionAt, EMV_VERSION_SIZE);
  return rc;
}

}  // namespace

int EmvSelectionCriteriaAdd(uint16_t criteriaSize, void* ptData) {
  return amgSelectionCriteriaAdd(kCriteriaAidList, criteriaSize, ptData);
}

int EmvSelectionCriteriaDel() { return amgSelectionCriteriaDel(kCriteriaAidList); }

int EmvBuildCommonList(amgSelectionResult_t* result, uint16_t max_buff_length, uint8_t* debug_buff) {
  return amgAskSelection(result, 0, max_buff_length, debug_buff);
}

int EmvFinalSelect(amgElementAidCandidate_t* aidSelected, amgSelectionResult_t* result, void* CardAnswer,
                   uint16_t max_buff_length, uint8_t* debug_buff) {
  // EmvInitContext passes the same channel name; the two must stay alike to address one channel.
  return amgEmvFinalSelect(EMV_CHANNEL, aidSelected, result, CardAnswer, max_buff_length, debug_buff);
}

int EmvSelectGetVersion(uint8_t* EMVSelectVersion) { return version_of(amgEmvSelectGetVersion, EMVSelectVersion); }

int EmvTransacGetVersion(uint8_t* EMV_Transac_Version) {
  return version_of(amgEmvTransacGetVersion, EMV_Transac_Version);
}

int EmvInitContext(uint8_t* CardAnswer, uint8_t* ApplicationData, uint8_t* TransactionData, uint8_t NbProprietaryTags,
                   uint8_t* ProprietaryTags, uint16_t Size_DObjListEMV, uint8_t* DObjListEMV) {
  return amgEmvInitContext(EMV_CHANNEL, EMV_OWN_TAG_PREFIX, CardAnswer, ApplicationData, TransactionData,
                           NbProprietaryTags, ProprietaryTags, Size_DObjListEMV, DObjListEMV);
}

int EmvTransactionPreparation(uint8_t* DObjListAppli, uint8_t* TLVCollectionEMV, uint16_t Length_TLVBuffer,
                              uint8_t* TLVCollectionAppli, uint16_t Size_DObjListEMV, uint8_t* DObjListEMV) {
  // Several neighbouring arguments share the type uint8_t*, so the compiler would accept a swapped
  // pair; keep the order when editing.
  return amgEmvTransactionPreparation(DObjListAppli, TLVCollectionEMV, Length_TLVBuffer, TLVCollectionAppli,
                                      Size_DObjListEMV, DObjListEMV);
}

int EmvDataAuthentication(uint8_t* DObjListAppli, uint8_t* TLVCollectionEMV, uint16_t Length_TLVBuffer,
                          uint8_t* TLVCollectionAppli, uint16_t Size_DObjListEMV, uint8_t* DObjListEMV) {
  return amgEmvDataAuthentication(DObjListAppli, TLVCollectionEMV, Length_TLVBuffer, TLVCollectionAppli,
                                  Size_DObjListEMV, DObjListEMV);
}

int EmvCardHolderVerification(amgEMVCVEntryOption_t EntryOption, uint8_t* DObjListAppli, uint8_t* TLVCollectionEMV,
                              uint16_t Length_TLVBuffer, uint8_t* TLVCollectionAppli, uint16_t Size_DObjListEMV,
                              uint8_t* DObjListEMV) {
  // The entry option goes first, followed by the same six arguments as in preparation and data
  // authentication.
  return amgEmvCardHolderVerification(EntryOption, DObjListAppli, TLVCollectionEMV, Length_TLVBuffer,
                                      TLVCollectionAppli, Size_DObjListEMV, DObjListEMV);
}

int EmvTransactionValidation(uint8_t* LastTransactionInfo, uint8_t* DOL, uint8_t* TLVtoEMV, uint16_t Size_TLVtoAppli,
                             uint8_t* TLVtoAppli, uint16_t Size_DObjListEMV, uint8_t* DObjListEMV) {
  return amgEmvTransactionValidation(LastTransactionInfo, DOL, TLVtoEMV, Size_TLVtoAppli, TLVtoAppli,
                                     Size_DObjListEMV, DObjListEMV);
}

int EmvActionAnalysis(uint8_t* DOL, uint8_t* TLVtoEMV, uint16_t Size_TLVtoAppli, uint8_t* TLVtoAppli,
                      uint16_t Size_DObjListEMV, uint8_t* DObjListEMV) {
  return amgEmvActionAnalysis(DOL, TLVtoEMV, Size_TLVtoAppli, TLVtoAppli, Size_DObjListEMV, DObjListEMV);
}

int EmvTransactionCompletion(uint8_t CryptoType, uint8_t* LastTransactionInfo, uint8_t* DOL, uint8_t* TLVtoEMV,
                             uint16_t Size_TLVtoAppli, uint8_t* TLVtoAppli) {
  // Unlike validation and action analysis, completion passes no DObjListEMV and no size for one.
  return amgEmvTransactionCompletion(CryptoType, LastTransactionInfo, DOL, TLVtoEMV, Size_TLVtoAppli, TLVtoAppli);
}

int EmvGetData(uint8_t* DOL, uint16_t Size_TLVtoAppli, uint8_t* TLVtoAppli) {
  return amgEmvGetData(DOL, Size_TLVtoAppli, TLVtoAppli);
}

int EmvCloseContext() { return amgEmvCloseContext(); }

void EmvSelectStatus(amgEmvSelectionDebug_t* pSelectStatus) { amgEmvSelectStatus(pSelectStatus); }

int EmvSelectData(uint8_t candidateAidLength, uint8_t* candidateAid, uint8_t* DOL, uint16_t Size_TLVtoAppli,
                  uint8_t* TLVtoAppli) {
  // An AID is binary and has no terminator, so its length travels with it.
  return amgEmvSelectData(candidateAidLength, candidateAid, DOL, Size_TLVtoAppli, TLVtoAppli);
}

// The length is ignored, so every value, negative ones included, gives 0.
int EmvSetPinLength(int32_t) { return 0; }
