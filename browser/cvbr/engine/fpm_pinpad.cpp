// The PIN pad of a terminal form: PIN entry on the secure keypad with the
// display and devices handed over, and what its answer makes of the form.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "browser/cvbr/engine/cvbr_vars.h"
#include "browser/cvbr/engine/fpm.h"
#include "browser/cvbr/engine/fpm_tform.h"
#include "browser/cvbr/engine/outside_calls.h"
#include "browser/rnm/rnm.h"
#include "browser/rnm/rnm_cx.h"
#include "platforms/terminal/pinentry/pinentry.h"
#include "utils/common/common_globals.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/varlib.h"

namespace {

// A key time-out that cannot be read.
constexpr uint8_t kKeyTimeoutDefault = 15;
// Upper limit for every PIN form; the form itself sets only the minimum.
constexpr uint8_t kPinMaxDigits = 12;
// Digits of the account field, taken before the check digit.
constexpr std::size_t kAccountDigits = 12;

struct pin_failure {
  int entry;  // PIN entry's answer
  int form;   // the form's message for it
};

// Several answers may share one message. An answer with no row here is returned by
// pin_entry_outcome unchanged, without a bad-data reason.
constexpr pin_failure kPinFailures[] = {
    {PINENTRY_ERR_MUTE, -32267},      {PINENTRY_ERR_EMV, -32268},       {PINENTRY_ERR_REMOVED, -32269},
    {PINENTRY_ERR_SEQUENCE, -32270},  {PINENTRY_ERR_CANCELLED, -32271}, {PINENTRY_ERR_NO_PINPAD, -32274},
    {PINENTRY_ERR_FAILED, -32273},    {-34558, -32279},                 {-34560, -32280},
    {-34562, -32280},                 {-34563, -32280},                 {-34564, -32280},
    {-34572, -32280},                 {-34561, -32281},                 {-34565, -32282},
    {-34566, -32283},                 {-34567, -32284},                 {-34568, -32285},
    {-34569, -32286},                 {-34570, -32287},                 {-34571, -32288},
};

uint8_t key_timeout(const char* name) {
  auto value = cvbr_var_int(system_scope, name);
  // Only the low byte is kept: 30 stays 30, while 300 reads as 44.
  return value ? static_cast<uint8_t>(*value & 0xFF) : kKeyTimeoutDefault;
}

std::string_view hex_text(const char* field, std::size_t size) {
  // A field may fill its array with no terminator, so the length is bounded by the array's size.
  return {field, strnlen(field, size)};
}

// Where the variable is declared: a write that fails is traced, the entry
// stands.
void write_declared(const char* name, std::string_view text) {
  if (VarlibExists(system_scope, name, 0) != 1) return;
  const std::string value(text);
  if (const int rc = cvbr_var_set_text(system_scope, name, value.c_str()); rc < 0) TRACE(FPM, "%s: %d", name, rc);
}

// The three writes are independent: one that fails or has no variable does not stop the others.
void store_dukpt_result(const pinentry_dukpt_res& res) {
  write_declared("card.pin", hex_text(res.pin_block, sizeof res.pin_block));
  write_declared("card.pin.smid", hex_text(res.pin_smid, sizeof res.pin_smid));
  write_declared("card.pin.length", std::to_string(res.pin_length));
}

// Failures around PIN entry are only traced, so that the handover and the return of the devices
// run to their end.
void trace_pinpad_failure(const char* what, int rc) {
  if (rc < 0) TRACE(FPM, "%s: %d", what, rc);
}

}  // namespace

std::optional<std::array<uint8_t, 8>> pin_account_block(std::string_view pan) {
  std::array<uint8_t, 8> account{};
  // With no digit before a check digit the field is all zeros, which counts as a valid block and
  // not as an error.
  if (pan.size() < 2) return account;
  const std::string_view before_check = pan.substr(0, pan.size() - 1);
  const std::size_t count = std::min(before_check.size(), kAccountDigits);
  for (std::size_t i = 0; i < count; ++i) {
    const char c = before_check[before_check.size() - 1 - i];
    // Only the digits taken are tested; the check digit and anything further left than twelve
    // places are not.
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return std::nullopt;
    const auto digit = static_cast<uint8_t>(c - '0');
    // Fills from the right, low half of the byte first. For "1234567890123456" the final 6 is
    // dropped, 5 and 4 make byte 7 0x45, and the whole is 00 00 45 67 89 01 23 45.
    account[7 - i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? digit : digit << 4);
  }
  return account;
}

int pin_account_fill(uint8_t account[8]) {
  // Cleared first, so a failure leaves zeros in the caller's buffer.
  std::memset(account, 0, 8);
  auto pan = cvbr_var_text(system_scope, "card.pan");
  if (!pan) return FPM_ERR_PAN;
  const auto block = pin_account_block(*pan);
  if (!block) return FPM_ERR_PAN;
  std::memcpy(account, block->data(), block->size());
  return 0;
}

int pin_entry_outcome(int answer, const pinentry_result& result, bool bypass_allowed) {
  // Must come before the table search, so that a bypass that is not allowed gets the message of a
  // cancellation.
  if (answer == PINENTRY_ERR_BYPASSED && !bypass_allowed) answer = PINENTRY_ERR_CANCELLED;
  if (answer == PINENTRY_ERR_BYPASSED)
    return cvbr_var_set_text(system_scope, "card.parser.cvr", "bypassed") < 0 ? fpm_bad_data(FPM_ERR_BADDATA) : 0;
  if (answer == PINENTRY_ERR_TIMEOUT)
    return no_baddata_if_timeout() != 0 ? FPM_TFORM_TIMEOUT : fpm_bad_data(FPM_ERR_TIMEOUT);
  for (const pin_failure& f : kPinFailures)
    if (f.entry == answer) return fpm_bad_data(f.form);
  // The result is read only after an answer of exactly 0 and only for a DUKPT type.
  if (answer == 0 && pinentry_is_dukpt(result.type)) store_dukpt_result(result.data.dukpt);
  return answer;
}

// The form must have a PIN pad; FpmTForm checks that. Every variable is read before the display
// and devices are handed over, so the early returns have nothing to give back.
int process_pinpad(fpm_cx* fpm) {
  const PinpadProperties& pad = *fpm->rnm->customScrProps.form.pntPinpad;
  auto addon = cvbr_var_text(system_scope, "card.pin.addon.name");
  if (!addon) return PINENTRY_ERR_FAILED;
  // Only the screen's time-out bounds PIN entry; the limit FpmTForm works out from the variant's
  // and exit time-outs goes to card reading alone. A negative value is passed on as 0.
  const int seconds = RnmGetTimeout(fpm->rnm);
  pinentry_config cfg{};
  cfg.type = pad.type;
  // Points into the form's own string, which has to stay unchanged until PIN entry returns.
  cfg.prompt = pad.strPrompt.c_str();
  cfg.echo_char = '*';
  cfg.first_key_timeout = key_timeout("card.pin.first_key_to");
  cfg.inter_key_timeout = key_timeout("card.pin.inter_key_to");
  cfg.min_chars = pad.length;
  cfg.max_chars = kPinMaxDigits;
  if (pinentry_is_dukpt(pad.type)) {
    auto array = cvbr_var_int(system_scope, "card.pin.array");
    if (!array) return FPM_ERR_DUKPT_KEY;
    cfg.specific_data.dukpt.pin_array = *array;
    uint8_t account[8];
    if (const int rc = pin_account_fill(account); rc != 0) return rc;
    std::memcpy(cfg.specific_data.dukpt.account, account, sizeof account);
  }
  // Read up front although it matters only afterwards, because a missing variable must end the
  // form before the handover. Any text but "no" allows the bypass.
  auto bypass = cvbr_var_text(system_scope, "card.pin.allow_user_bypass");
  if (!bypass) return FPM_ERR_FORMAT;

  // The secure keypad takes the display and every device while the PIN is
  // entered; both come back whatever its answer.
  const outside_calls& out = outside();
  trace_pinpad_failure("colour depth", out.set_color_depth(1));
  trace_pinpad_failure("peripheral_close", out.peripherals_close(1));
  out.set_plugin_status(addon->c_str(), 1);
  pinentry_result result{};
  const int answer = out.pin_entry(&cfg, &result, static_cast<uint32_t>(std::max(seconds, 0)));
  // Runs before the answer is looked at, so cancelled and failed entries restore the devices too.
  trace_pinpad_failure("peripheral_init", out.peripherals_init(1));
  trace_pinpad_failure("colour depth", out.set_color_depth(0));
  out.set_plugin_status(addon->c_str(), 0);
  return pin_entry_outcome(answer, result, *bypass != "no");
}
