// What every step of the chip-card parser shares: the verdict, the bad-data
// path, the kernel's codes, closing the payment, the kernel call bracket and
// the kernel buffers built from tag lists.
#include <algorithm>
#include <vector>

#include "browser/parsers/card_verdict.h"
#include "browser/parsers/icc/icc_emv_data.h"
#include "browser/parsers/icc/icc_flow.h"
#include "browser/parsers/icc/icc_tlv.h"
#include "platforms/terminal/emv/emv_kernel.h"
#include "platforms/terminal/emv/emv_payment.h"
#include "utils/common/errors.h"
#include "utils/common/progress_bar.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/varlib.h"
#include "varlib/varlib_access.h"

namespace {

// Gives the chip-card steps their common tools: a bracket around kernel calls, the closing of a
// payment, the translation of kernel codes and the filling of the kernel's buffers. A step builds
// its answers with answer_kernel_requests or answer_only, names what it wants back with ask_back,
// calls the kernel inside a KernelCall, then reads the result with kernel_answer_value. The
// buffers live in g_icc_parser, so the builders need that object to exist.
constexpr int kKeepPayment = -3;
constexpr bool is_platform_emv_code(int code) { return code >= AMG_ERR_FIRST && code <= AMG_ERR_LAST; }
constexpr bool is_icc_code(int code) { return code >= ICC_ERR_FIRST && code <= ICC_ERR_LAST; }

async_per_obj* smart_card_channel() { return GetAsyncPerObjByMask(ASYNC_SMARTCARD); }

}  // namespace

int return_errcode(int code) {
  // Both 0 and -3 leave the payment open; a step that returns another code through here ends it,
  // and the code comes back unchanged.
  if (code != 0 && code != kKeepPayment) payment_transaction_close();
  return code;
}

// A stored verdict yields 0, so a step that returns this call's result reports success and the
// refusal shows only in the verdict.
int icc_card_set_verdict(int verdict) {
  return card_set_verdict(verdict) != 0 ? ICC_ERR_SET_VERDICT : 0;
}

// The specific code goes into err.baddata_reason; the caller gets ICC_ERR_CHECK_BADDATA, or
// ICC_ERR_VARLIB when the reason cannot be written.
int icc_card_bad_data_err(int code) {
  if (is_platform_emv_code(cvbr_error_code) && is_icc_code(code)) cvbr_error_code = 0;
  TRACE(ICC_EMV_PARSER, "%s", cvbr_errlow(code));
  if (icc_write_text("err.baddata_reason", cvbr_strerror(code)) != 0) return ICC_ERR_VARLIB;
  return ICC_ERR_CHECK_BADDATA;
}

int error_emv_to_iccemv_convert(int emv_error, int pref_error) {
  int code = pref_error;
  switch (emv_error) {
    case 0:
      return 0;
    case AMG_ERR_CARD_MUTE:
    case AMG_ERR_CARD_PROCESSING:
      code = ICC_ERR_CARD_MUTED;
      break;
    case AMG_ERR_CALLS_SEQUENCE:
      code = ICC_ERR_CARD_CHANGED;
      break;
    case AMG_ERR_RESELECT:
      code = ICC_ERR_SELECTION_RETRY;
      break;
    case AMG_ERR_CARD_REMOVED:
      // A removed card counts as success unless the transaction demands its presence;
      // exec_icc_final_select sets that demand.
      code = 0;
      if (g_icc_parser != nullptr && g_icc_parser->used_tags.MandatoryCardPresence == 1) {
        code = ICC_ERR_CARD_REMOVED;
        icc_card_set_verdict(ICC_ERR_CARD_REMOVED);
      }
      break;
    default:
      break;
  }
  if (code != 0) TRACE(ICC_EMV_PARSER, "EMV Kernel returns: %s", cvbr_strerror(emv_error));
  return code;
}

void payment_transaction_close() {
  {
    // The inner block ends the bracket first, so the card channel is open again before
    // SmcPowerOff.
    KernelCall call;
    EmvEndPayment();
    EmvCloseContext();
  }
  if (g_icc_parser != nullptr) {
    g_icc_parser->CardIsPowered = 0;
    g_icc_parser->state = NO_TRANSACTION;
  }
  SmcPowerOff();
}

// Closes the smart card channel for the kernel's turn; the destructor reopens it when the scope
// ends. Brackets do not count, so an inner one would reopen the channel while the outer still
// runs.
KernelCall::KernelCall() {
  progress_bar_refresh("cvbr.msg.icc_interaction");
  if (async_per_obj* channel = smart_card_channel(); channel != nullptr) channel->close(channel);
}

KernelCall::~KernelCall() {
  if (async_per_obj* channel = smart_card_channel(); channel != nullptr) channel->open(channel);
}

void smart_card_channel_open() {
  if (async_per_obj* channel = smart_card_channel(); channel != nullptr) channel->open(channel);
}

// A failed read looks like an empty variable; callers cannot tell them apart.
std::string icc_read_text(const char* name) {
  const zuk::Result<std::string_view> text = VarlibReadString(system_scope, name);
  return text.ok() ? std::string(text.value()) : std::string();
}

int icc_read_int(const char* name) {
  const zuk::Result<int32_t> value = VarlibReadInt(system_scope, name);
  return value.ok() ? value.value() : 0;
}

int icc_write_text(const char* name, const char* value) {
  return VarlibWriteString(system_scope, name, value) != 0 ? ICC_ERR_VARLIB : 0;
}

int icc_write_int(const char* name, int value) {
  return VarlibWriteInt(system_scope, name, value) != 0 ? ICC_ERR_VARLIB : 0;
}

tag_list icc_tags(std::span<const uint16_t> tags) {
  tag_list list{};
  tag_list_set(&list, tags.data(), static_cast<int>(std::min<std::size_t>(tags.size(), TAG_LIST_MAX)));
  return list;
}

int answer_kernel_requests(std::initializer_list<uint16_t> extra) {
  _icc_parser_obj& p = *g_icc_parser;
  tag_list requests{};
  emv_tag_request_parse(p.DObjListEMV, sizeof p.DObjListEMV, &requests);
  std::vector<uint16_t> tags(requests.Tag, requests.Tag + requests.Nb);
  // An extra tag the kernel already asked for is not added again: a request for 9F1D with extras
  // DF42 and 9F1D gives 9F1D, DF42.
  for (const uint16_t tag : extra)
    if (std::find(tags.begin(), tags.end(), tag) == tags.end()) tags.push_back(tag);
  const tag_list list = icc_tags(tags);
  return emv_buffer_build(p.TLVCollectionEMV, sizeof p.TLVCollectionEMV, &list, EMV_BUFFER_ANSWERS);
}

int answer_only(std::span<const uint16_t> tags) {
  const tag_list list = icc_tags(tags);
  return emv_buffer_build(g_icc_parser->TLVCollectionEMV, sizeof g_icc_parser->TLVCollectionEMV, &list,
                          EMV_BUFFER_ANSWERS);
}

int ask_back(std::span<const uint16_t> tags) {
  const tag_list list = icc_tags(tags);
  return emv_buffer_build(g_icc_parser->DObjListAppli, sizeof g_icc_parser->DObjListAppli, &list, EMV_BUFFER_TAGS);
}

int transaction_buffer_build(std::span<const uint16_t> tags) {
  const tag_list list = icc_tags(tags);
  return emv_buffer_build(g_icc_parser->transaction_data_buf, sizeof g_icc_parser->transaction_data_buf, &list,
                          EMV_BUFFER_ANSWERS);
}

int update_variables(std::span<const uint16_t> tags) {
  const tag_list list = icc_tags(tags);
  return update_tml_variables(&list);
}

std::span<const uint8_t> kernel_answer_value(uint16_t tag, const uint8_t* buf, std::size_t size) {
  if (size < 2) return {};
  // The first two bytes are a big-endian length, cut to the room behind them: 00 07 announces DF
  // 38 04 and four value bytes. The returned span points into buf, so it holds only until the
  // buffer is refilled.
  const std::size_t len = std::min<std::size_t>(static_cast<std::size_t>(buf[0] << 8 | buf[1]), size - 2);
  const std::span<const uint8_t> data(buf + 2, len);
  const std::optional<tlv_place> found = tlv_find_top(data, tag);
  if (!found) return {};
  return data.subspan(found->at + found->obj.value_at(), found->obj.value_len);
}
