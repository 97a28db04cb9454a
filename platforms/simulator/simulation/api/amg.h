// Inter-application messages and the EMV kernel (amg*).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platforms/simulator/simulation/api/platform_errors.h"

// The platform's message and kernel results lie in this range.
inline constexpr std::int16_t AMG_ERR_FIRST = -4422;
inline constexpr std::int16_t AMG_ERR_LAST = -4352;

inline constexpr std::int16_t AMG_ERR_UNKNOWN_APPLICATION = -4352;
inline constexpr std::int16_t AMG_ERR_SYSTEM = -4354;
inline constexpr std::int16_t AMG_ERR_REC_TIMEOUT = -4355;
inline constexpr std::int16_t AMG_ERR_REC_NOMSG = -4356;
inline constexpr std::int16_t AMG_ERR_MEMORY_SPACE = -4362;

// The EMV kernel's results.
inline constexpr std::int16_t AMG_ERR_CRITERIA_UNKNOWN = -4361;
inline constexpr std::int16_t AMG_ERR_SESSION_NOT_OPENED = -4365;
inline constexpr std::int16_t AMG_ERR_SESSION_ALREADY_OPENED = -4366;
inline constexpr std::int16_t AMG_ERR_SESSION_ALREADY_ENDED = -4367;
inline constexpr std::int16_t AMG_ERR_CARD_REMOVED = -4376;
inline constexpr std::int16_t AMG_ERR_CHANNEL = -4377;
inline constexpr std::int16_t AMG_ERR_CARD_PROCESSING = -4378;
inline constexpr std::int16_t AMG_ERR_AID_SELECTED = -4379;
inline constexpr std::int16_t AMG_ERR_RESELECT = -4380;
inline constexpr std::int16_t AMG_ERR_EMV_TLV_FORMAT = -4391;
inline constexpr std::int16_t AMG_MANDATORY_FUNCTION_NOT_PERFORMED = -4396;
inline constexpr std::int16_t AMG_FUNCTION_ALREADY_PERFORMED = -4397;
inline constexpr std::int16_t AMG_ERR_ABSENCE_REQ_DATA = -4398;
inline constexpr std::int16_t AMG_ERR_MISSING_MANDATORY_TERM_DATA = -4401;
inline constexpr std::int16_t AMG_ERR_CALLS_SEQUENCE = -4403;
inline constexpr std::int16_t AMG_ERR_INVALID_DATA_OBJECT_LIST = -4408;
inline constexpr std::int16_t AMG_ERR_CARD_MUTE = -4409;
inline constexpr std::int16_t AMG_ERR_CARD_BLOCKED = -4412;

// The receive time-out that waits as long as it takes.
inline constexpr std::int32_t AMG_INFINITE = -1;

inline constexpr std::uint32_t AMG_MSG_SIZE = 512;

struct amgMsg_t {
  std::uint16_t receiverPid;
  std::uint32_t callerTaskId;
  std::uint32_t msgType;
  std::uint32_t msgLength;  // bytes used in msg
  std::uint8_t msg[AMG_MSG_SIZE];
};

// One software component of the terminal.
struct contentInfo_t {
  std::uint16_t type;
  char fileName[13];
  std::uint16_t codeFileNumber;
};

// Sends msg to the application of that name / to the task: 0, AMG_ERR_SYSTEM
// when the message does not decode or no service runs, ERR_INVALID_PARAMETER
// for a null msg.
std::int16_t amgSend(const char* destinationApplicationName, const amgMsg_t* msg);
std::int16_t amgSendId(std::int32_t taskId, const amgMsg_t* msg);

// Takes the next message into msg: 0, AMG_ERR_REC_NOMSG (none, time-out 0),
// AMG_ERR_REC_TIMEOUT (none in time), AMG_ERR_SYSTEM (none with AMG_INFINITE,
// a bad time-out or msg, or a message that cannot be built).
std::int16_t amgReceive(std::int32_t timeOut, amgMsg_t* msg);

// 0 when a message is queued for the current screen, 2 when none; the
// handle is not used.
std::int16_t amgCheckQueue(std::uint32_t handle);

// Describes the terminal's software in up to maxSoft entries: the number
// written, or AMG_ERR_MEMORY_SPACE.
std::int16_t amgGetContent(contentInfo_t* contentInfo, std::uint16_t maxSoft);

// The kernel's command trace is written into buffers the caller registers
// (its data name a buffer by handle). 0 and a non-zero handle;
// ERR_INVALID_PARAMETER for a null buffer or size 0; ERR_SYS_RESOURCE_PB
// when four are held.
std::int16_t amgEmvDebugBufferRegister(std::uint8_t* buffer, std::uint16_t size, std::uint32_t* handle);
// Forgets the buffer (a trace writing into it stops): 0, or
// ERR_INVALID_HANDLE for a handle not registered.
std::int16_t amgEmvDebugBufferUnregister(std::uint32_t handle);

// ---- The EMV kernel: application selection ----

// The only kind of selection criteria: the terminal's AID list.
inline constexpr std::uint8_t AMG_CRITERIA_AID_LIST = 2;
inline constexpr std::size_t AMG_MAX_AID = 64;

// One AID of the terminal's list.
struct amgAid_t {
  std::uint8_t aidLength;
  std::uint8_t aidName[16];
  std::uint8_t aidPriorityIndex;
  std::uint8_t aidAppSelIndicator;  // 1: the card's AID may be longer
};
static_assert(sizeof(amgAid_t) == 19);

// The selection criteria: a 20-byte header (its first word the
// application's number), then AIDs up to one of length 0.
inline constexpr std::size_t AMG_CRITERIA_HEADER = 20;
inline constexpr std::size_t AMG_CRITERIA_MAX = AMG_CRITERIA_HEADER + AMG_MAX_AID * sizeof(amgAid_t);
static_assert(AMG_CRITERIA_MAX == 1236);

// One application of the card that the terminal may select.
struct amgElementAidCandidate_t {
  std::uint8_t aidLength;
  std::uint8_t aidName[16];
  std::uint8_t termPriority[10];
  std::uint16_t termAppliCandidate[10];
  std::uint8_t appNameLength;
  std::uint8_t appName[16];
  std::uint8_t priorityIndic;
  std::uint8_t flagDesable;
};
static_assert(sizeof(amgElementAidCandidate_t) == 68);

struct amgEmvCandidateList_t {
  std::uint16_t nbAid;
  amgElementAidCandidate_t tbAid[AMG_MAX_AID];
};

struct amgSelectionResult_t {
  std::uint16_t selectionType;
  amgEmvCandidateList_t emv;
};
static_assert(sizeof(amgSelectionResult_t) == 4 + AMG_MAX_AID * 68);

struct SelectionSW1SW2_t {
  std::uint8_t terminalAidNameLength;
  std::uint8_t terminalAidName[16];
  std::uint16_t selectSW1SW2;
};
static_assert(sizeof(SelectionSW1SW2_t) == 20);

// The status each application of the card answered to SELECT.
struct amgEmvSelectionDebug_t {
  std::uint16_t nbSelect;
  SelectionSW1SW2_t select[AMG_MAX_AID];
};
static_assert(sizeof(amgEmvSelectionDebug_t) == 2 + AMG_MAX_AID * 20);

// A certification authority's public key with its hash.
struct amgRsaKeyCheckData_t {
  std::uint8_t KeyIndicator;
  std::uint8_t Rid[5];
  std::uint8_t KeyLength;
  std::uint8_t Key[248];
  std::uint8_t ExponentLength;
  std::uint8_t Exponent[32];
  std::uint8_t Hash[20];
};
static_assert(sizeof(amgRsaKeyCheckData_t) == 308);

// The kernels' version record: vendor and kernel name, blank-padded, the
// version and eight identification bytes.
struct amgEmvVersion_t {
  char vendor[16];
  char kernel[16];
  char version[6];
  std::uint8_t ident[8];
};
static_assert(sizeof(amgEmvVersion_t) == 46);
inline constexpr std::size_t AMG_EMV_VERSION_SIZE = sizeof(amgEmvVersion_t);

// Criteria of type AMG_CRITERIA_AID_LIST, ptData of criteriaSize (20-1236)
// bytes: 0, ERR_INVALID_PARAMETER, AMG_ERR_CRITERIA_UNKNOWN.
std::int16_t amgSelectionCriteriaAdd(std::uint8_t criteriaType, std::uint16_t criteriaSize, const void* ptData);
std::int16_t amgSelectionCriteriaDel(std::uint8_t criteriaType);
// The card's applications that the criteria accept; the SELECT commands are
// traced into debug_buff.
std::int16_t amgAskSelection(amgSelectionResult_t* amgSelectionResult, std::uint16_t appli_Id,
                             std::uint16_t max_buff_length, std::uint8_t* debug_buff);
// Selects the card's application of aidSelected; a blocked one is removed
// from amgSelectionResult (AMG_ERR_RESELECT). CardAnswer is not written.
std::int16_t amgEmvFinalSelect(const char* channel, amgElementAidCandidate_t* aidSelected,
                               amgSelectionResult_t* amgSelectionResult, void* CardAnswer,
                               std::uint16_t max_buff_length, std::uint8_t* debug_buff);
// One row per application of a card without directory.
void amgEmvSelectStatus(amgEmvSelectionDebug_t* pSelectStatus);
// Answers DOL from the card's application of that AID; only while the
// reader channel is open.
std::int16_t amgEmvSelectData(std::uint8_t candidateAidLength, const std::uint8_t* candidateAid,
                              const std::uint8_t* DOL, std::uint16_t Size_TLVtoAppli, std::uint8_t* TLVtoAppli);
// 1 when Hash is the SHA-1 of Rid, KeyIndicator, Key and Exponent (or all
// zero), else 0.
std::int16_t amgEmvRsaKeyCheck(const amgRsaKeyCheckData_t* pKeyData);
// Copy the 46-byte version record into the second argument.
std::int16_t amgEmvSelectGetVersion(std::uint8_t* AppliVersion, std::uint8_t* EMVSelectVersion);
std::int16_t amgEmvTransacGetVersion(std::uint8_t* Appli_Version, std::uint8_t* EMV_Transac_Version);

// ---- The EMV kernel: the transaction steps ----
// TLV buffers carry a 16-bit big-endian length, then BER-TLV items; data
// object lists a 16-bit big-endian length, then tags.

enum amgEMVCVEntryOption_t : std::uint8_t {
  CV_INITIAL = 0,
  CV_OFFLINEPIN = 1,
  CV_BYPASSED = 2,
  CV_KO = 3,
  CV_OK = 4,
};

// The payment session on the reader's channel "DEFAULT"; paymentInfo is
// not written.
std::int16_t amgInitPayment(const char* channel, void* paymentInfo);
std::int16_t amgEndPayment();

std::int16_t amgEmvInitContext(const char* SMCChannel, std::uint8_t OwnTagPrefix, std::uint8_t* CardAnswer,
                               const std::uint8_t* ApplicationData, const std::uint8_t* TransactionData,
                               std::uint8_t NbProprietaryTags, std::uint8_t* ProprietaryTags,
                               std::uint16_t Size_DObjListEMV, std::uint8_t* DObjListEMV);
std::int16_t amgEmvTransactionPreparation(const std::uint8_t* DOL, const std::uint8_t* TLVtoEMV,
                                          std::uint16_t Size_TLVtoAppli, std::uint8_t* TLVtoAppli,
                                          std::uint16_t Size_DObjListEMV, std::uint8_t* DObjListEMV);
std::int16_t amgEmvDataAuthentication(const std::uint8_t* DOL, const std::uint8_t* TLVtoEMV,
                                      std::uint16_t Size_TLVtoAppli, std::uint8_t* TLVtoAppli,
                                      std::uint16_t Size_DObjListEMV, std::uint8_t* DObjListEMV);
std::int16_t amgEmvCardHolderVerification(amgEMVCVEntryOption_t EntryOption, const std::uint8_t* DOL,
                                          const std::uint8_t* TLVtoEMV, std::uint16_t Size_TLVtoAppli,
                                          std::uint8_t* TLVtoAppli, std::uint16_t Size_DObjListEMV,
                                          std::uint8_t* DObjListEMV);
std::int16_t amgEmvTransactionValidation(const std::uint8_t* LastTransactionInfo, const std::uint8_t* DOL,
                                         const std::uint8_t* TLVtoEMV, std::uint16_t Size_TLVtoAppli,
                                         std::uint8_t* TLVtoAppli, std::uint16_t Size_DObjListEMV,
                                         std::uint8_t* DObjListEMV);
std::int16_t amgEmvActionAnalysis(const std::uint8_t* DOL, const std::uint8_t* TLVtoEMV,
                                  std::uint16_t Size_TLVtoAppli, std::uint8_t* TLVtoAppli,
                                  std::uint16_t Size_DObjListEMV, std::uint8_t* DObjListEMV);
std::int16_t amgEmvTransactionCompletion(std::uint8_t CryptoType, const std::uint8_t* LastTransactionInfo,
                                         const std::uint8_t* DOL, const std::uint8_t* TLVtoEMV,
                                         std::uint16_t Size_TLVtoAppli, std::uint8_t* TLVtoAppli);
std::int16_t amgEmvGetData(const std::uint8_t* DOL, std::uint16_t Size_TLVtoAppli, std::uint8_t* TLVtoAppli);
std::int16_t amgEmvCloseContext();
