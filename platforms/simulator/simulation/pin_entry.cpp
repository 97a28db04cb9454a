// Secure PIN entry: one module, handle 0. A request runs the whole entry on
// the merchant display before it returns; the result waits to be collected.
// No cryptography: an online result carries the digits themselves.
#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "platforms/simulator/simulation/api/amg_emv.h"
#include "platforms/simulator/simulation/api/ssa.h"
#include "platforms/simulator/simulation/pin_entry_run.h"
#include "platforms/simulator/simulation/test_hooks.h"
#include "utils/common/byte_order.h"
#include "utils/common/module_state.h"

namespace {

enum ssa_pin_types { ssa_emv_pin = 0, ssa_3des_pin = 1, ssa_dukpt_pin = 2 };

constexpr std::size_t kResultSize = sizeof(SSA_Result_t);
constexpr std::size_t kOfflineRecordSize = 32;
constexpr std::uint8_t kOnlineMark = 0x3A;
constexpr std::size_t kDukptDigits = 7;
constexpr std::size_t kDukptDigitsAt = 12;  // after the ten bytes of key serial number

using PinVerifier = std::int16_t (*)(std::uint8_t* record, psyPid_t pid);

// State shared by the requests, the result calls and the test seams. `pending` lasts from a
// request until its result is collected or cancelled; `running` is set only while run_pin_entry is
// on the stack. Calls arriving during that time see both set.
struct PinEntryModule {
  int open = 0;
  ssa_pin_types pin_type = ssa_emv_pin;
  int pending = 0;
  int cancel = 0;
  int running = 0;
  psyPid_t app_pid = 0;  // the kernel is told application 0
  std::int16_t status = 0;
  std::array<std::uint8_t, kResultSize> ssa_pin{};  // the online result
  // Test seams.
  bool forced_ready = false;
  bool held = false;
  PinVerifier verifier = nullptr;
};

PinEntryModule pin_module;

const zuk::StateReset reset_pin_entry{"pin_entry", [] { pin_module = PinEntryModule{}; }};

// Ends a running entry at its next round (waiting for it here, below it,
// would never end); a finished one is forgotten.
void cancel_entry(PinEntryModule& m) {
  if (!m.pending) return;
  m.cancel = 1;
  if (!m.running) m.pending = 0;
}

// Builds the record as two fixed bytes, the digit count, then the digits as characters, with zeros
// behind. For "1234", record[2] is 4 and record[3] to record[6] hold '1' to '4'. The verifier's
// answer becomes the status of the entry.
std::int16_t verify_offline(PinEntryModule& m, std::string_view digits) {
  std::array<std::uint8_t, kOfflineRecordSize> record{0xDF, 0x20};
  record[2] = static_cast<std::uint8_t>(digits.size());
  std::copy(digits.begin(), digits.end(), record.begin() + 3);
  return m.verifier != nullptr ? m.verifier(record.data(), m.app_pid) : amgEmvSetPinandVerify(record.data(), m.app_pid);
}

// Both online requests are of the DUKPT kind.
std::int16_t keep_online(PinEntryModule& m, std::string_view digits) {
  // Bytes 0 to 3 stay zero here; ssaSecResultGet writes the status over the first two. For
  // "12345", byte 4 holds the mark, byte 5 holds 5 and bytes 16 to 20 hold the digits. Digits past
  // the seventh are dropped, and the count in byte 5 is the shortened one.
  m.ssa_pin.fill(0);
  const std::size_t n = std::min(digits.size(), kDukptDigits);
  m.ssa_pin[4] = kOnlineMark;
  m.ssa_pin[5] = static_cast<std::uint8_t>(n);
  std::copy_n(digits.begin(), n, m.ssa_pin.begin() + 4 + kDukptDigitsAt);
  return 0;
}

// Common path of the three requests. The entry is already over when this returns, yet the answer
// is RET_RUNNING: the outcome, a time-out or display error included, waits in `status` for
// ssaSecResultGet.
std::int16_t start_entry(std::uint32_t handle, ssa_pin_types kind, const ssaSecDispKbdInput_t* config) {
  // The limit of 16 keys also fits the offline record, where three leading bytes and 16 digits
  // take 19 of the 32.
  if (handle != 0 || config == nullptr || config->maximumKeys > 16 || config->minimumKeys > config->maximumKeys)
    return ERR_INVALID_HANDLE;
  PinEntryModule& m = pin_module;
  if (!m.open) return ERR_NOT_OPEN;
  // One entry at a time: a request is turned away while another runs, and also while a finished
  // result is still uncollected.
  if (m.pending) return RET_RUNNING;
  std::array<std::uint8_t, zuk::sim::kPinDescriptionSize> bytes{};
  std::memcpy(bytes.data(), config, bytes.size());
  const zuk::sim::PinEntryDescription description = zuk::sim::PinEntryDescription::read(bytes);
  // All of this must be set before run_pin_entry: the finish callback reads pin_type, the loop
  // watches `cancel`, and nested calls rely on `running` and `pending`. Clearing ssa_pin keeps
  // digits of an earlier entry out of this result.
  m.pin_type = kind;
  m.cancel = 0;
  m.running = 1;
  m.pending = 1;
  m.status = 0;
  m.ssa_pin.fill(0);
  // Called only when ENTER is accepted, so an entry that ends in another way keeps an all-zero
  // online result and sends nothing to the verifier.
  const zuk::sim::PinFinish finish = [](std::string_view digits) {
    return pin_module.pin_type == ssa_emv_pin ? verify_offline(pin_module, digits) : keep_online(pin_module, digits);
  };
  // `cancel` is passed by reference, so a cancel or close made while the entry runs is seen on its
  // next round.
  m.status = zuk::sim::run_pin_entry(description, m.cancel, finish);
  m.running = 0;
  // cancel_entry leaves `pending` set for a running entry, so the cancelled result is dropped
  // here, once the loop has ended.
  if (m.cancel) m.pending = 0;
  return RET_RUNNING;
}

}  // namespace

std::int16_t ssaSecOpen(std::uint32_t ssaId, std::uint32_t* handle) {
  if (ssaId != 0 || handle == nullptr) return ERR_INVALID_PARAMETER;
  PinEntryModule& m = pin_module;
  if (m.open) return ERR_CONFLICT;
  m.open = 1;
  m.pending = 0;
  *handle = 0;
  return 0;
}

std::int16_t ssaSecClose(std::uint32_t handle) {
  if (handle != 0) return ERR_INVALID_HANDLE;
  PinEntryModule& m = pin_module;
  if (!m.open) return ERR_NOT_OPEN;
  // Must come before `open` is cleared only in the sense of order of events: the running entry, if
  // there is one, is told to stop, and a finished result is discarded along with the session.
  cancel_entry(m);
  m.open = 0;
  return 0;
}

std::int16_t ssaSecCancel(std::uint32_t handle) {
  if (handle != 0) return ERR_INVALID_HANDLE;
  PinEntryModule& m = pin_module;
  if (!m.open) return ERR_NOT_OPEN;
  cancel_entry(m);
  return 0;
}

std::int16_t ssaSecEmvl2PinOfflineReq(std::uint32_t handle, std::uint8_t prefix, psyPid_t* pid,
                                      ssaSecDispKbdInput_t* config) {
  if (prefix != SSA_OFFLINE_PIN_PREFIX || pid == nullptr) return ERR_INVALID_HANDLE;
  return start_entry(handle, ssa_emv_pin, config);
}

std::int16_t ssaSecPinEntryDukpt3DESReq(std::uint32_t secHandle, std::uint8_t, std::uint8_t, std::uint8_t,
                                        std::uint8_t*, ssaSecDispKbdInput_t* dispKbdInput) {
  return start_entry(secHandle, ssa_dukpt_pin, dispKbdInput);
}

std::int16_t ssaSecPinEntryDukptDESReq(std::uint32_t secHandle, std::uint8_t, std::uint8_t, std::uint8_t,
                                       std::uint8_t*, ssaSecDispKbdInput_t* dispKbdInput) {
  return start_entry(secHandle, ssa_dukpt_pin, dispKbdInput);
}

std::int16_t ssaSecResultCheck(std::uint32_t handle) {
  const PinEntryModule& m = pin_module;
  // The test seam comes ahead of the handle and state checks, so it reports ready even with the
  // module closed. ssaSecResultGet does not consult it.
  if (m.forced_ready) return 0;
  if (handle != 0) return ERR_INVALID_HANDLE;
  if (!m.open) return ERR_NOT_OPEN;
  if (!m.pending) return ERR_UNAVAILABLE;
  // `held` lets a test keep a finished entry looking unfinished, which the synchronous run would
  // otherwise never show after the request returns.
  if (m.running || m.held) return RET_RUNNING;
  return 0;
}

std::int16_t ssaSecResultGet(std::uint32_t handle, std::uint32_t maxLengthResult, void* result) {
  if (handle != 0 || result == nullptr) return ERR_INVALID_HANDLE;
  // The full record size is demanded for offline results too, although only their first four bytes
  // are written.
  if (maxLengthResult < kResultSize) return ERR_INSUFFICIENT_OUT_BUFFER;
  PinEntryModule& m = pin_module;
  if (!m.open) return ERR_NOT_OPEN;
  if (!m.pending) return ERR_UNAVAILABLE;
  if (m.running || m.held) return RET_RUNNING;
  const std::span<std::uint8_t> out(static_cast<std::uint8_t*>(result), kResultSize);
  if (m.pin_type == ssa_emv_pin) {
    // Only status and length: the rest of the caller's record stays.
    zuk::le::write16(out, 0, static_cast<std::uint16_t>(m.status));
    zuk::le::write16(out, 2, 0);
  } else {
    std::copy(m.ssa_pin.begin(), m.ssa_pin.end(), out.begin());
    // Written after the copy, which would otherwise overwrite the status with the zeros at the
    // start of ssa_pin.
    zuk::le::write16(out, 0, static_cast<std::uint16_t>(m.status));
  }
  // Collecting consumes the result: a second call gets ERR_UNAVAILABLE, and a new request is
  // accepted again.
  m.pending = 0;
  return 0;
}

namespace zuk::sim::test_hooks {

void ssa_set_result_ready(bool ready) { pin_module.forced_ready = ready; }

void ssa_hold_result(bool hold) { pin_module.held = hold; }

void ssa_set_pin_verifier(std::int16_t (*verify)(std::uint8_t* record, psyPid_t pid)) { pin_module.verifier = verify; }

}  // namespace zuk::sim::test_hooks
