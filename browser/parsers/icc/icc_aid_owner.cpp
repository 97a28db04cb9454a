// The service that owns a card's AID, and selections made without the
// kernel's candidate list.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "browser/parsers/icc/icc_error_codes.h"
#include "browser/parsers/icc/icc_flow.h"
#include "browser/parsers/icc/icc_hex.h"
#include "browser/parsers/icc/icc_parser_obj.h"
#include "browser/parsers/icc/icc_selection.h"
#include "browser/parsers/icc/icc_tlv.h"
#include "browser/services/manager/service_manager.h"
#include "browser/services/services.h"
#include "utils/common/common_globals.h"
#include "varlib/varlib_access.h"

namespace {

// The longest AID that ISO 7816 allows; it bounds the copies into aidName below.
constexpr std::size_t kIccAidMax = 16;
constexpr int kIccCardAnswerMax = 255;

// The active service's name, to come back to.
std::optional<std::string> current_service_name() {
  // The name is returned as a string of its own, so it stays usable while the caller switches
  // through the services.
  const char* id = ServiceGetCurrent();
  if (id == nullptr) return std::nullopt;
  const auto name = ServiceGetName(id);
  if (!name || *name == nullptr) return std::nullopt;
  return std::string(*name);
}

// Builds the result a real selection would have left: one candidate at index 0, which
// selected_candidate() then returns. Without a parser object, *out and the three card variables
// are still filled. len must not exceed kIccAidMax.
void select_single(const uint8_t* aid, std::size_t len, amgElementAidCandidate_t* out) {
  amgElementAidCandidate_t c{};
  c.aidLength = static_cast<uint8_t>(len);
  std::memcpy(c.aidName, aid, len);
  if (out != nullptr) *out = c;
  if (g_icc_parser != nullptr) {
    g_icc_parser->selection_result = {};
    g_icc_parser->selection_result.selectionType = 1;
    g_icc_parser->selection_result.emv.nbAid = 1;
    g_icc_parser->selection_result.emv.tbAid[0] = c;
    g_icc_parser->aid_index = 0;
    g_icc_parser->CardIsPowered = 1;
  }
  const std::string hex = hex_text({aid, len});
  for (const char* name : {"card.emv.selected_aid", "card.emv.aid_list", "card.emv.aid"})
    VarlibWriteString(system_scope, name, hex.c_str());
}

}  // namespace

// Points into the parser object, so the result lasts only until the selection is rewritten. nbAid
// is capped at the array's size before the index is compared, so an oversized count cannot lead
// outside tbAid.
amgElementAidCandidate_t* selected_candidate() {
  if (g_icc_parser == nullptr) return nullptr;
  auto& list = g_icc_parser->selection_result.emv;
  if (g_icc_parser->aid_index >= std::min<std::size_t>(list.nbAid, AMG_MAX_AID)) return nullptr;
  return &list.tbAid[g_icc_parser->aid_index];
}

// Looks for the service with the lowest priority index whose table holds the AID, and makes it the
// current one. The return value is 0 with or without an owner; the outcome shows in *out and in
// the current service.
int icc_DoesThisAIDBelongToOneService(int length, const uint8_t* aid, amgElementAidCandidate_t* out) {
  if (aid == nullptr || length <= 0) return 0;
  const std::size_t len = std::min<std::size_t>(static_cast<std::size_t>(length), kIccAidMax);
  const auto previous = current_service_name();
  std::optional<std::string> owner;
  int best = 0;
  for (service_info* s = ServiceInfo(SRV_INFO_FIRST); s != nullptr; s = ServiceInfo(SRV_INFO_NEXT)) {
    const std::string name = s->name;
    // The membership test reads the active service's table, so each service has to be made current
    // before it is asked.
    ServiceSet(name.c_str());
    amgAid_t row{};
    if (icc_DoesThisAIDBelongToMyCurrentService(static_cast<int>(len), aid, &row) != 0) continue;
    // With <=, a later service wins a tie: for A at 2, B at 1 and C at 1, best goes 2, 1, 1 and C
    // becomes the owner.
    if (!owner || row.aidPriorityIndex <= best) {
      owner = name;
      best = row.aidPriorityIndex;
    }
  }
  // The loop has left another service active, so without an owner the earlier one is set again, if
  // there was one.
  if (!owner) {
    if (previous) ServiceSet(previous->c_str());
    return 0;
  }
  ServiceSet(owner->c_str());
  select_single(aid, len, out);
  return 0;
}

void icc_bypass_selection() {
  if (g_icc_parser != nullptr) g_icc_parser->state = FIN_SEL_APP_STATE;
}

int context_init_withSelectionBypass(int amount, int candidate) {
  if (g_icc_parser == nullptr) return ICC_ERR_INTERNAL;
  const auto& list = g_icc_parser->selection_result.emv;
  // The index is checked before the payment variables are written, so a bad candidate changes
  // nothing.
  if (candidate < 0 || static_cast<std::size_t>(candidate) >= std::min<std::size_t>(list.nbAid, AMG_MAX_AID))
    return ICC_ERR_INTERNAL;
  // The context's transaction data are read from these.
  if (const int rc = icc_write_int("payment.amount", amount); rc != 0) return rc;
  if (const int rc = icc_write_text("payment.trans_type", "debit"); rc != 0) return rc;
  return g_context_init(*g_icc_parser, candidate);
}

int icc_aids2gma(int) { return 0; }

// Takes the DF name (tag 84) out of the FCI template (tag 6F) of a select answer and returns 1,
// the number of applications found. For 6F 09 84 07 and seven AID bytes, the outer value starts at
// 2 and is 9 long, and the inner one gives aidLength 7. The raw answer is stored in the parser
// object first, so it stays there even when no application is found.
int gma_selection_parse(const uint8_t* card_answer, int length, amgAid_t* emvList) {
  if (card_answer == nullptr || length < 0 || length > kIccCardAnswerMax) return ICC_ERR_INTERNAL;
  if (g_icc_parser != nullptr) {
    g_icc_parser->smc_card_answer.Length_Data = static_cast<uint16_t>(length);
    std::memcpy(g_icc_parser->smc_card_answer.Data, card_answer, static_cast<std::size_t>(length));
  }
  const std::span<const uint8_t> answer(card_answer, static_cast<std::size_t>(length));
  const uint8_t* fci = FindDataObject(0x6F, answer.data(), length);
  if (fci == nullptr) return ICC_ERR_NO_APPLICATION;
  const auto fci_obj = tlv_read(answer.subspan(static_cast<std::size_t>(fci - answer.data())));
  const uint8_t* inside = fci + fci_obj->value_at();
  const uint8_t* df = FindDataObject(0x84, inside, static_cast<int>(fci_obj->value_len));
  if (df == nullptr) return ICC_ERR_NO_APPLICATION;
  const auto df_obj = tlv_read({df, static_cast<std::size_t>(inside + fci_obj->value_len - df)});
  if (emvList != nullptr) {
    *emvList = {};
    // A longer DF name is cut to 16 bytes so that it fits aidName.
    emvList->aidLength = static_cast<uint8_t>(std::min(df_obj->value_len, kIccAidMax));
    std::memcpy(emvList->aidName, df + df_obj->value_at(), emvList->aidLength);
    emvList->aidAppSelIndicator = 1;
  }
  return 1;
}
