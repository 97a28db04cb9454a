// Terminal forms' inner steps: the PIN pad and what follows PIN entry, the
// account field of a DUKPT PIN block, the reasons of bad data.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

struct fpm_cx;
struct pinentry_result;

inline constexpr int FPM_ERR_PAN = -32208;         // no account number from the card number
inline constexpr int FPM_ERR_DUKPT_KEY = -32209;   // no DUKPT key selector
inline constexpr int FPM_ERR_PERIPHERAL = -32212;  // the system-key handler failed
inline constexpr int FPM_ERR_TIMEOUT = -32272;     // "FPM timeout"

// The PIN entry of a PIN form: 0 or more as the form's answer, or a negative
// code (-34557 without "card.pin.addon.name", -32209 and -32208 for a DUKPT
// entry without its key selector or account, -32205 without
// "card.pin.allow_user_bypass", else what pin_entry_outcome gives).
int process_pinpad(fpm_cx* fpm);

// The form's result for PIN entry's `answer` and `result`: a bypass, when
// allowed, sets "card.parser.cvr" to "bypassed" and gives 0, else it counts
// as a cancellation; a time-out gives 3 when no_baddata_if_timeout(); the
// entry's failures become -32206 with their form message in
// "err.baddata_reason"; a DUKPT entry answering 0 writes its block, key
// serial number and length into "card.pin", "card.pin.smid" and
// "card.pin.length" where they exist. Other answers are returned unchanged.
int pin_entry_outcome(int answer, const pinentry_result& result, bool bypass_allowed);

// The account field of an ISO 9564-1 format 0 PIN block: the twelve digits
// before the check digit, right-aligned, two a byte, the first two bytes 0
// (a shorter number leaves more leading zeros). Empty when a digit taken is
// not one.
std::optional<std::array<uint8_t, 8>> pin_account_block(std::string_view pan);
// The same of "card.pan": 0, or -32208.
int pin_account_fill(uint8_t account[8]);

// 1 when "card.ig_pars_read" reads "true": a time-out is then a plain one.
int no_baddata_if_timeout();

// Writes `reason` into "err.baddata_reason"; a failed write is traced.
void fpm_write_baddata_reason(const char* reason);
// Writes the message of `code` there, recording it as the operation's first
// error, and answers -32206.
int fpm_bad_data(int code);
