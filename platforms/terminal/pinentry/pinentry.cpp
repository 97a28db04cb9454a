/*
 * Runs one PIN entry from start to finish. PinEntry opens the security module, builds the
 * prompt-and-field block, drains old events, starts the entry that the configured type asks for,
 * waits for the module's answer and only then fetches the result. Codes from the start and from
 * the fetched status go through the same table, but unknown ones are treated differently. The
 * order matters: draining after the start could swallow the very answer that the wait looks for.
 */
#include "platforms/terminal/pinentry/pinentry.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>

#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/simulator/simulation/api/ssa.h"
#include "utils/common/hex_codec.h"

namespace {

struct CardErrorRow {
  int result;
  std::initializer_list<int> codes;
};

// -1018 to -1013 are spelled out: the table is searched code by code.
constexpr std::array<CardErrorRow, 8> kCardErrors{{
    {PINENTRY_ERR_MUTE, {-4409}},
    {PINENTRY_ERR_EMV, {-4399, -4394, -4391, -4381, -4362, -1021, -1020}},
    {PINENTRY_ERR_REMOVED, {-4378, -4376, -1019}},
    {PINENTRY_ERR_SEQUENCE, {-4403}},
    {PINENTRY_ERR_CANCELLED, {-1011, -1008, -1007, -1006, -1003, -1002, -1001}},
    {PINENTRY_ERR_TIMEOUT, {-1005, -1004}},
    {PINENTRY_ERR_NO_PINPAD, {-1012}},
    {PINENTRY_ERR_FAILED, {-4, -1029, -1018, -1017, -1016, -1015, -1014, -1013, -1010, -1009}},
}};

// Both parts must be present in an answer: wait_answer compares the masked value with the whole
// mask.
constexpr std::uint32_t kSecurityAnswer = PSY_EVENT_RECEIVED | SSA_WAIT;
constexpr std::uint32_t kTimerEvent = 0x1;
constexpr std::uint32_t kTicksPerSecond = 100;
// Each pass of a limited wait is charged at least this much, so passes that return at once still
// use up the time: 30 seconds are 3000 ticks, at most 300 such passes.
constexpr std::uint32_t kLeastPassTicks = 10;
constexpr std::size_t kPromptChars = 15;

// The module's display-and-keyboard block: prompt on line 1, field on line 2
// over columns 2-13, clear and backspace allowed.
ssaSecDispKbdInput_t input_block(const pinentry_config& cfg) {
  ssaSecDispKbdInput_t in{};
  in.lineNbText = 1;
  // A longer prompt is cut, and strncpy then writes no NUL, so the end of the text relies on the
  // zeroed block.
  if (cfg.prompt != nullptr) std::strncpy(in.text, cfg.prompt, kPromptChars);
  in.lineNbInput = 2;
  // 16380 is 0x3FFC, bits 2 to 13 set: one bit for each column of the field.
  in.inputFieldDefinition = 16380;
  in.minimumKeys = cfg.min_chars;
  in.maximumKeys = cfg.max_chars;
  in.echoCharacter = cfg.echo_char;
  in.corKeyAction = SSA_COR_BCKSP_CLEARS_ALL | SSA_COR_CLEAR_ALLOWED;
  in.timeOutFirstKey = cfg.first_key_timeout;
  in.timeOutInterKey = cfg.inter_key_timeout;
  return in;
}

// Lower-case digits of `bytes`, terminated; `out` holds 2 * size + 1.
void put_hex_text(std::span<const std::uint8_t> bytes, char* out) {
  // Ten bytes give 20 digits and the NUL, which exactly fills pin_smid; eight give 17 characters
  // for pin_block.
  const std::string text = hex_text(bytes, hex_case::lower);
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = '\0';
}

// The security module, open for one entry and closed whatever happens.
class SecurityModule {
 public:
  SecurityModule() { opened_ = ssaSecOpen(0, &handle_) == 0; }
  // A failed open leaves no handle to close.
  ~SecurityModule() {
    if (opened_) ssaSecClose(handle_);
  }
  // A copy would close the same handle a second time.
  SecurityModule(const SecurityModule&) = delete;
  SecurityModule& operator=(const SecurityModule&) = delete;

  bool opened() const { return opened_; }
  std::uint32_t handle() const { return handle_; }

 private:
  std::uint32_t handle_ = 0;
  bool opened_ = false;
};

// Gives RET_RUNNING when the entry is under way; PinEntry takes any other value as the end. An
// unserved type gives PINENTRY_ERR_FAILED, which the table does not know and PinEntry therefore
// returns as it is.
int start_entry(pinentry_config& cfg, std::uint32_t handle, psyPid_t& pid, ssaSecDispKbdInput_t& in) {
  // The byte at offset 8 of the type's block chooses the DUKPT key.
  auto* account = reinterpret_cast<std::uint8_t*>(&cfg.specific_data);
  const std::uint8_t key = account[8];
  switch (cfg.type) {
    case PINENTRY_EMV:
      return ssaSecEmvl2PinOfflineReq(handle, SSA_OFFLINE_PIN_PREFIX, &pid, &in);
    case PINENTRY_DUKPT:
      return ssaSecPinEntryDukptDESReq(handle, 3, 0, key, account, &in);
    case PINENTRY_DUKPT_3DES:
      return ssaSecPinEntryDukpt3DESReq(handle, 3, 0, key, account, &in);
    default:
      return PINENTRY_ERR_FAILED;
  }
}

// Waits for the module's answer: 0, or why the entry ended without one.
int wait_answer(std::uint32_t handle, std::uint32_t timeout) {
  std::uint32_t remaining = timeout == 0 ? PSY_INFINITE_TIMEOUT : timeout * kTicksPerSecond;
  for (;;) {
    const std::uint32_t before = psyGetTicks();
    const std::uint32_t answer = psyPeripheralResultWait(0, remaining, PSY_WAIT_ON_EVENT);
    if ((answer & kSecurityAnswer) == kSecurityAnswer) return 0;
    // Time ran out with the entry still going, so it is cancelled before the caller's
    // SecurityModule closes the handle.
    if (answer == PSY_WAIT_RUNNING) {
      ssaSecCancel(handle);
      return PINENTRY_ERR_TIMEOUT;
    }
    // A still-running answer or a timer event only costs time and the loop waits again; anything
    // else ends the entry.
    if (answer != static_cast<std::uint32_t>(RET_RUNNING) && (answer & kTimerEvent) == 0) return PINENTRY_ERR_FAILED;
    if (remaining != PSY_INFINITE_TIMEOUT) {
      // Unsigned subtraction keeps the difference right when the tick count wraps between the two
      // readings.
      const std::uint32_t passed = std::max(psyGetTicks() - before, kLeastPassTicks);
      // Stops at 0, since 5 remaining less 10 passed would wrap to a huge wait.
      remaining = passed >= remaining ? 0 : remaining - passed;
    }
  }
}

}  // namespace

// A code stands in one row at most; -4378, for example, gives PINENTRY_ERR_REMOVED.
int process_card_error(int code) {
  for (const CardErrorRow& row : kCardErrors)
    if (std::find(row.codes.begin(), row.codes.end(), code) != row.codes.end()) return row.result;
  return 0;
}

int PinEntry(pinentry_config* cfg, pinentry_result* out, uint32_t timeout) {
  if (cfg == nullptr || out == nullptr) return PINENTRY_ERR_FAILED;
  // Declared first, so that each return below closes the module.
  SecurityModule module;
  psyPid_t pid = 0;
  if (!module.opened() || psyPidGet(&pid) != 0) return PINENTRY_ERR_FAILED;
  ssaSecDispKbdInput_t in = input_block(*cfg);
  // Events left from before must not end the wait below.
  psyPeripheralResultWait(0, 0, PSY_WAIT_ON_EVENT);

  const int started = start_entry(*cfg, module.handle(), pid, in);
  if (started != RET_RUNNING) {
    // A start refused with -1012 becomes PINENTRY_ERR_NO_PINPAD; a negative code outside the table
    // is returned unchanged.
    const int mapped = process_card_error(started);
    if (mapped < 0) return mapped;
    // A start that claims success has no PIN behind it.
    return started < 0 ? started : PINENTRY_ERR_FAILED;
  }
  if (const int waited = wait_answer(module.handle(), timeout); waited != 0) return waited;

  SSA_Result_t result{};
  if (ssaSecResultGet(module.handle(), sizeof result, &result) != 0) return PINENTRY_ERR_FAILED;
  // Read as signed 16 bits, 0xFC0C becomes -1012, the form the table uses.
  const auto status = static_cast<std::int16_t>(result.status);
  if (status != 0) {
    const int mapped = process_card_error(status);
    return mapped != 0 ? mapped : PINENTRY_ERR_FAILED;
  }
  // Nothing is written to out before this point, so a failed entry leaves it as the caller had it.
  out->type = cfg->type;
  if (pinentry_is_dukpt(cfg->type)) {
    // data: mark, digit count, key serial number (10), PIN block (8).
    const std::span<const std::uint8_t> data(result.data);
    out->data.dukpt.pin_length = data[1];
    put_hex_text(data.subspan(2, 10), out->data.dukpt.pin_smid);
    put_hex_text(data.subspan(12, 8), out->data.dukpt.pin_block);
  }
  return 0;
}
