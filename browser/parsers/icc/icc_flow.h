// The chip-card parser's steps and the helpers they share: each page
// command of "icc_emv" is one step of the payment on the EMV kernel.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "browser/parsers/icc/icc_error_codes.h"
#include "browser/parsers/icc/icc_parser_obj.h"
#include "browser/parsers/icc/icc_tag_list.h"
#include "platforms/terminal/async/async_per.h"

// Page commands (the parser's command table).
int exec_icc_init(int timeout, uint32_t* mask);
int exec_icc_reset(int timeout, uint32_t* mask);
int exec_icc_risk_mgmt(int timeout, uint32_t* mask);
int exec_icc_app_init(int timeout, uint32_t* mask);
int exec_icc_app_init_res(async_res* result);
int exec_icc_final_select(int timeout, uint32_t* mask);
int exec_icc_cvm_get(int timeout, uint32_t* mask);
int exec_icc_auth(int timeout, uint32_t* mask);
int exec_icc_verify(int timeout, uint32_t* mask);
int exec_icc_check_card(int timeout, uint32_t* mask);
int exec_icc_remove_card(int timeout, uint32_t* mask);
int exec_icc_cancel_transaction(int timeout, uint32_t* mask);
int exec_icc_get_emv_data(int timeout, uint32_t* mask);
int exec_icc_set_emv_data(int timeout, uint32_t* mask);

// Any code but 0 and -3 first closes the payment; returns `code`.
int return_errcode(int code);
// Writes the verdict (2 "online", 3 "offline", a negative code "reject"
// with its text): 0, or -32856 when it cannot be written.
int icc_card_set_verdict(int verdict);
// Records `code` as the operation's first error (a platform EMV error
// recorded before gives way to it) with its text in err.baddata_reason:
// -32801, or -32855 when the text cannot be written.
int icc_card_bad_data_err(int code);
// The parser's code for a kernel answer (0 stays 0); `pref_error` for one
// without a meaning of its own.
int error_emv_to_iccemv_convert(int emv_error, int pref_error);
// Ends the platform payment and the kernel context, powers the card off.
void payment_transaction_close();
// The card still there: 0; -32810 (with the verdict) when it is gone and
// must be present; -32871 when it was pulled out and put back.
int icc_check_card();
// Writes the candidates' lists for the page; *is_manual (when given) tells
// whether one needs the cardholder's confirmation. 0, -32815 without
// candidates, -32855.
int emv_app_list_build(bool* is_manual);

// Every kernel call runs with the smart-card channel closed (the kernel
// owns the reader) and the interaction progress advanced.
class KernelCall {
 public:
  KernelCall();
  ~KernelCall();
  KernelCall(const KernelCall&) = delete;
  KernelCall& operator=(const KernelCall&) = delete;
};

// The one kernel call made with the channel open (its data of a candidate)
// needs it opened.
void smart_card_channel_open();

// System-scope variables: the empty text or 0 when unreadable.
std::string icc_read_text(const char* name);
int icc_read_int(const char* name);
int icc_write_text(const char* name, const char* value);  // 0 or -32855
int icc_write_int(const char* name, int value);           // 0 or -32855

tag_list icc_tags(std::span<const uint16_t> tags);
// The kernel's requests and `extra` answered into TLVCollectionEMV.
int answer_kernel_requests(std::initializer_list<uint16_t> extra);
// Only `tags` answered into TLVCollectionEMV.
int answer_only(std::span<const uint16_t> tags);
// The tags the parser wants back, into DObjListAppli.
int ask_back(std::span<const uint16_t> tags);
// `tags` answered into the transaction buffer.
int transaction_buffer_build(std::span<const uint16_t> tags);
int update_variables(std::span<const uint16_t> tags);
// The value of `tag` in a kernel data buffer (16-bit length, then objects).
std::span<const uint8_t> kernel_answer_value(uint16_t tag, const uint8_t* buf, std::size_t size);

// The kernel context of candidate `idx` of the selection result: its
// application and provider records, the data gathered before dropped, the
// three context buffers built. 0; a record's or buffer's code; -32818 with
// the verdict "reject" when the kernel refuses.
int g_context_init(_icc_parser_obj& p, int idx);

// Shared by risk management, cancelling and a failed PAN check.
int transaction_validation(bool with_floor_limit);
int transaction_action_analysis();
// After the second action analysis: a card that answered a cryptogram before
// cannot answer one of the reserved class 0xC0 (-32868).
int second_cryptogram_check(const used_tags_from_icc& u, bool had_cid);
// At risk management: a TC the terminal did not decide is refused (-32843).
int terminal_decision_check(const used_tags_from_icc& u);
int transaction_completion();
int fill_transaction_variables();
