// Secure PIN entry (ssaSec*); its handle is 0. A request runs the whole
// entry on the merchant display within the call and answers RET_RUNNING;
// the result is then checked and collected.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platforms/simulator/simulation/api/platform_errors.h"
#include "platforms/simulator/simulation/api/psy.h"

// How an entry ended besides 0, ERR_UNAVAILABLE (cancelled),
// ERR_INVALID_PARAMETER (a field shorter than the fewest digits), the EMV
// kernel's answer or a display call's code.
inline constexpr std::int16_t SSA_ERR_CORRECTION_ON_EMPTY = -1002;
inline constexpr std::int16_t SSA_ERR_FIRST_KEY_TIMEOUT = -1004;
inline constexpr std::int16_t SSA_ERR_INTER_KEY_TIMEOUT = -1005;
inline constexpr std::int16_t SSA_ERR_CLEAR_REFUSED = -1006;

// The prefix of an offline PIN's record (tag DF20).
inline constexpr std::uint8_t SSA_OFFLINE_PIN_PREFIX = 0xDF;

// corKeyAction bits.
inline constexpr std::uint8_t SSA_COR_BCKSP_CLEARS_ALL = 0x01;
inline constexpr std::uint8_t SSA_COR_CLEAR_ALLOWED = 0x02;
inline constexpr std::uint8_t SSA_COR_EMPTY_ENDS = 0x04;

// The caller's description of an entry, 66 bytes as laid out here.
struct ssaSecDispKbdInput_t {
  std::uint8_t lineNbText;  // line of the prompt
  std::uint8_t fontText;
  char text[16];  // the prompt, centred
  std::uint8_t lineNbInput;  // line of the input field
  std::uint8_t fontInput;
  char textInput[16];
  std::uint16_t inputFieldDefinition;  // bit 15 - c: column c belongs to the field
  std::uint8_t direction;              // 0 fills from the left, else from the right
  std::uint8_t minimumKeys;
  std::uint8_t maximumKeys;  // at most 16
  std::uint8_t endKey;
  char echoCharacter;  // shown a digit; 0 shows the digit
  std::uint8_t parameters1;
  std::uint8_t corKeyAction;  // SSA_COR_* bits
  std::uint8_t timeOutFirstKey;  // seconds; 0: none
  std::uint8_t timeOutInterKey;  // seconds; 0: none
  char replacementCharacter;     // filler of empty positions; 0: space
  std::uint8_t RFU1;
  std::uint8_t RFU2;
  char values[16];  // initial contents of the field: digits and spaces
};
static_assert(sizeof(ssaSecDispKbdInput_t) == 66);
static_assert(offsetof(ssaSecDispKbdInput_t, inputFieldDefinition) == 36);
static_assert(offsetof(ssaSecDispKbdInput_t, values) == 50);

// The result: status and length (0) little-endian, then the online PIN:
// 0x3A, the digit count, and for DUKPT ten zero bytes of key serial number
// before the digits (at most 7).
struct SSA_Result_t {
  std::uint16_t status;
  std::uint16_t length;
  std::uint8_t data[20];
};
static_assert(sizeof(SSA_Result_t) == 24);

std::int16_t ssaSecOpen(std::uint32_t ssaId, std::uint32_t* handle);
std::int16_t ssaSecClose(std::uint32_t handle);
// Ends a running entry at its next round, or drops a result not collected.
std::int16_t ssaSecCancel(std::uint32_t handle);
// An offline PIN for the chip card; prefix is SSA_OFFLINE_PIN_PREFIX.
std::int16_t ssaSecEmvl2PinOfflineReq(std::uint32_t handle, std::uint8_t prefix, psyPid_t* pid,
                                      ssaSecDispKbdInput_t* config);
// Online PINs; location, mode, key set and account are not used.
std::int16_t ssaSecPinEntryDukpt3DESReq(std::uint32_t secHandle, std::uint8_t loc, std::uint8_t mode,
                                        std::uint8_t keySetId, std::uint8_t* accountNB,
                                        ssaSecDispKbdInput_t* dispKbdInput);
std::int16_t ssaSecPinEntryDukptDESReq(std::uint32_t secHandle, std::uint8_t loc, std::uint8_t mode,
                                       std::uint8_t keySetId, std::uint8_t* accountNB,
                                       ssaSecDispKbdInput_t* dispKbdInput);
// 0 when the entry has ended with its result, RET_RUNNING while it runs,
// ERR_UNAVAILABLE without a request.
std::int16_t ssaSecResultCheck(std::uint32_t handle);
// Writes the 24-byte result and forgets the request.
std::int16_t ssaSecResultGet(std::uint32_t handle, std::uint32_t maxLengthResult, void* result);
