// The platform's EMV kernel as the chip-card parser drives it step by step:
// the kernel channel, the criteria kind, the own-tag prefix and the version
// kind fixed here; buffers and results pass through unchanged. The
// platform's selection and kernel types come with it.
#pragma once

#include <cstdint>

#include "platforms/simulator/simulation/api/amg.h"
#include "platforms/terminal/emv/emv_rsa_key.h"

// The kernel channel and the tag prefix of the browser's own data objects.
inline constexpr const char* EMV_CHANNEL = "DEFAULT";
inline constexpr uint8_t EMV_OWN_TAG_PREFIX = 223;
// Bytes of a kernel version text.
inline constexpr int EMV_VERSION_SIZE = 6;

int EmvSelectionCriteriaAdd(uint16_t criteriaSize, void* ptData);
int EmvSelectionCriteriaDel();
int EmvBuildCommonList(amgSelectionResult_t* result, uint16_t max_buff_length, uint8_t* debug_buff);
int EmvFinalSelect(amgElementAidCandidate_t* aidSelected, amgSelectionResult_t* result, void* CardAnswer,
                   uint16_t max_buff_length, uint8_t* debug_buff);
// The version texts: 6 bytes (no terminator) into the buffer.
int EmvSelectGetVersion(uint8_t* EMVSelectVersion);
int EmvTransacGetVersion(uint8_t* EMV_Transac_Version);
int EmvInitContext(uint8_t* CardAnswer, uint8_t* ApplicationData, uint8_t* TransactionData, uint8_t NbProprietaryTags,
                   uint8_t* ProprietaryTags, uint16_t Size_DObjListEMV, uint8_t* DObjListEMV);
int EmvTransactionPreparation(uint8_t* DObjListAppli, uint8_t* TLVCollectionEMV, uint16_t Length_TLVBuffer,
                              uint8_t* TLVCollectionAppli, uint16_t Size_DObjListEMV, uint8_t* DObjListEMV);
int EmvDataAuthentication(uint8_t* DObjListAppli, uint8_t* TLVCollectionEMV, uint16_t Length_TLVBuffer,
                          uint8_t* TLVCollectionAppli, uint16_t Size_DObjListEMV, uint8_t* DObjListEMV);
int EmvCardHolderVerification(amgEMVCVEntryOption_t EntryOption, uint8_t* DObjListAppli, uint8_t* TLVCollectionEMV,
                              uint16_t Length_TLVBuffer, uint8_t* TLVCollectionAppli, uint16_t Size_DObjListEMV,
                              uint8_t* DObjListEMV);
int EmvTransactionValidation(uint8_t* LastTransactionInfo, uint8_t* DOL, uint8_t* TLVtoEMV, uint16_t Size_TLVtoAppli,
                             uint8_t* TLVtoAppli, uint16_t Size_DObjListEMV, uint8_t* DObjListEMV);
int EmvActionAnalysis(uint8_t* DOL, uint8_t* TLVtoEMV, uint16_t Size_TLVtoAppli, uint8_t* TLVtoAppli,
                      uint16_t Size_DObjListEMV, uint8_t* DObjListEMV);
int EmvTransactionCompletion(uint8_t CryptoType, uint8_t* LastTransactionInfo, uint8_t* DOL, uint8_t* TLVtoEMV,
                             uint16_t Size_TLVtoAppli, uint8_t* TLVtoAppli);
int EmvGetData(uint8_t* DOL, uint16_t Size_TLVtoAppli, uint8_t* TLVtoAppli);
int EmvCloseContext();
void EmvSelectStatus(amgEmvSelectionDebug_t* pSelectStatus);
int EmvSelectData(uint8_t candidateAidLength, uint8_t* candidateAid, uint8_t* DOL, uint16_t Size_TLVtoAppli,
                  uint8_t* TLVtoAppli);
// No platform call: the kernel takes the PIN's length from the secure
// keypad. 0.
int EmvSetPinLength(int32_t length);
