/*
 * Builds the dictionary that gives names to the binary tokens of configuration documents. Element
 * names are listed as token and name pairs and spread at compile time into an array indexed by
 * token, while attribute names and value texts are plain lists whose position alone decides the
 * token. The three arrays are then joined into cfgm_dictionary. Since nothing in a positional list
 * states its token, an entry added, dropped or moved in the middle renames those after it, and the
 * size checks see only a changed count.
 */
#include "browser/cfgm/cfgm_dictionary.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

// Pairs a token with its name, so that the element list may stand in any order and skip unused
// tokens, which the positional lists below cannot do.
struct named_token {
  uint16_t token;
  const char* name;
};

// Every element by its token: page-1 tokens too, so that a failing
// document's trace names them.
constexpr named_token kElementNames[] = {
    {cfgm_element_aid, "cfgm_element_aid"},
    {cfgm_element_app, "cfgm_element_app"},
    {cfgm_element_card_provider, "cfgm_element_card_provider"},
    {cfgm_element_card_providers, "cfgm_element_card_providers"},
    {cfgm_element_card_scheme, "cfgm_element_card_scheme"},
    {cfgm_element_card_schemes, "cfgm_element_card_schemes"},
    {cfgm_element_service_config_request, "cfgm_element_service_config_request"},
    {cfgm_element_default_DDOL, "cfgm_element_default_DDOL"},
    {cfgm_element_default_TDOL, "cfgm_element_default_TDOL"},
    {cfgm_element_emv_card_application, "cfgm_element_emv_card_application"},
    {cfgm_element_emv_card_applications, "cfgm_element_emv_card_applications"},
    {cfgm_element_exponent, "cfgm_element_exponent"},
    {cfgm_element_hot_card, "cfgm_element_hot_card"},
    {cfgm_element_hot_card_list_configuration, "cfgm_element_hot_card_list_configuration"},
    {cfgm_element_iccemv_configuration, "cfgm_element_iccemv_configuration"},
    {cfgm_element_iin, "cfgm_element_iin"},
    {cfgm_element_iins, "cfgm_element_iins"},
    {cfgm_element_key_data, "cfgm_element_key_data"},
    {cfgm_element_mag_card_configuration, "cfgm_element_mag_card_configuration"},
    {cfgm_element_cvbr_update, "cfgm_element_cvbr_update"},
    {cfgm_element_cvbr_update_response, "cfgm_element_cvbr_update_response"},
    {cfgm_element_request_type, "cfgm_element_request_type"},
    {cfgm_element_rid, "cfgm_element_rid"},
    {cfgm_element_risk_management_verdict, "cfgm_element_risk_management_verdict"},
    {cfgm_element_risk_management_verdicts, "cfgm_element_risk_management_verdicts"},
    {cfgm_element_rsa_key, "cfgm_element_rsa_key"},
    {cfgm_element_rsa_keys, "cfgm_element_rsa_keys"},
    {cfgm_element_setvar, "cfgm_element_setvar"},
    {cfgm_element_tac_default, "cfgm_element_tac_default"},
    {cfgm_element_tac_denial, "cfgm_element_tac_denial"},
    {cfgm_element_tac_online, "cfgm_element_tac_online"},
    {cfgm_element_trmd, "cfgm_element_trmd"},
    {cfgm_element_ttl, "cfgm_element_ttl"},
    {cfgm_element_ttls, "cfgm_element_ttls"},
    {cfgm_element_update, "cfgm_element_update"},
    {cfgm_element_vardcl, "cfgm_element_vardcl"},
    {cfgm_element_varlib_configuration, "cfgm_element_varlib_configuration"},
    {cfgm_element_transaction, "transaction"},
    {cfgm_element_transaction_id, "transaction-id"},
    {cfgm_element_message_request, "message-request"},
    {cfgm_element_field, "field"},
    {cfgm_element_message_response, "message-response"},
    {cfgm_element_hash, "cfgm_element_hash"},
    {cfgm_element_services_request, "cfgm_element_services_request"},
    {cfgm_element_services, "cfgm_element_services"},
    {cfgm_element_service, "cfgm_element_service"},
    {cfgm_element_service_configuration, "cfgm_element_service_configuration"},
    {cfgm_element_terminal_configuration, "cfgm_element_terminal_configuration"},
    {cfgm_element_services_reply, "cfgm_element_services_reply"},
    {cfgm_element_subscribe, "cfgm_element_subscribe"},
    {cfgm_element_unsubscribe, "cfgm_element_unsubscribe"},
    {cfgm_element_suspend, "cfgm_element_suspend"},
    {cfgm_element_retire, "cfgm_element_retire"},
    {cfgm_element_subscription, "cfgm_element_subscription"},
    {cfgm_element_activate, "cfgm_element_activate"},
    {cfgm_element_enable, "cfgm_element_enable"},
    {cfgm_element_disable, "cfgm_element_disable"},
    {cfgm_element_acqu_id, "cfgm_element_acqu_id"},
    {cfgm_element_merch_cat_code, "cfgm_element_merch_cat_code"},
    {cfgm_element_term_capa, "cfgm_element_term_capa"},
    {cfgm_element_term_type, "cfgm_element_term_type"},
    {cfgm_element_trans_curr_expo, "cfgm_element_trans_curr_expo"},
    {cfgm_element_trans_ref_curr, "cfgm_element_trans_ref_curr"},
    {cfgm_element_trans_ref_curr_expo, "cfgm_element_trans_ref_curr_expo"},
    {cfgm_element_add_term_capa, "cfgm_element_add_term_capa"},
    {cfgm_element_kern_app_lev, "cfgm_element_kern_app_lev"},
};

// Page-0 attributes only: the page-1 ones have no trace name.
constexpr const char* kAttrNames[] = {
    "cfgm_attribute_aap",
    "cfgm_attribute_active",
    "cfgm_attribute_applicationVersion",
    "cfgm_attribute_cardAppLiveFlag",
    "cfgm_attribute_cardProviderKey",
    "cfgm_attribute_cardSchemeKey",
    "cfgm_attribute_cavp",
    "cfgm_attribute_check",
    "cfgm_attribute_clear",
    "cfgm_attribute_csnp",
    "cfgm_attribute_ctp",
    "cfgm_attribute_cvvp",
    "cfgm_attribute_ddl",
    "cfgm_attribute_ddp",
    "cfgm_attribute_edf",
    "cfgm_attribute_edp",
    "cfgm_attribute_floorLimit",
    "cfgm_attribute_format",
    "cfgm_attribute_id",
    "cfgm_attribute_inl",
    "cfgm_attribute_inp",
    "cfgm_attribute_key",
    "cfgm_attribute_keyAllowed",
    "cfgm_attribute_keyIndicator",
    "cfgm_attribute_lcp",
    "cfgm_attribute_lcr",
    "cfgm_attribute_maximumTargetPercentage",
    "cfgm_attribute_name",
    "cfgm_attribute_operation",
    "cfgm_attribute_pan",
    "cfgm_attribute_perms",
    "cfgm_attribute_priorityIndex",
    "cfgm_attribute_pvvidp",
    "cfgm_attribute_pvvl",
    "cfgm_attribute_pvvp",
    "cfgm_attribute_rangeExpiry",
    "cfgm_attribute_rangeMax",
    "cfgm_attribute_rangeMin",
    "cfgm_attribute_scp",
    "cfgm_attribute_sdf",
    "cfgm_attribute_sdp",
    "cfgm_attribute_selectionAppliFlag",
    "cfgm_attribute_task",
    "cfgm_attribute_t2ccdp",
    "cfgm_attribute_targetPercentage",
    "cfgm_attribute_terminalCountryCode",
    "cfgm_attribute_threshold",
    "cfgm_attribute_ttlKey",
    "cfgm_attribute_txnCurrencyCode",
    "cfgm_attribute_type",
    "cfgm_attribute_value",
    "cfgm_attribute_verdict",
    "cfgm_attribute_volatile",
    "cfgm_attribute_nextcall",
    "cfgm_attribute_service",
    "cfgm_attribute_startdate",
    "cfgm_attribute_enddate",
    "cfgm_attribute_status",
};
// Attribute tokens start at 5, so the last one less 4 is the number of names: 58 names end at
// token 62. A name missing or added without its token stops the build; two names swapped do not.
static_assert(std::size(kAttrNames) == cfgm_attribute_status - 4);

// Value tokens start at 128 and follow the order of this list. "false" is at index 3 and so is
// token 131, "true" at index 22 is token 150, the two that CFGM_BOOL_CHOICES uses; an insertion
// before either would make the texts disagree with those numbers.
constexpr const char* kValueTexts[] = {
    "date",
    "delete",
    "expiry_date",
    "false",
    "hot_card_list",
    "hotcardlist_configuration",
    "iccemv_configuration",
    "ignore",
    "insert",
    "integer",
    "luhn_check_digit",
    "mag_card_configuration",
    "major",
    "minor",
    "no",
    "none",
    "online",
    "opaque",
    "pan_length",
    "reject",
    "start_date",
    "string",
    "true",
    "varlib_configuration",
    "yes",
    "subscribed",
    "unsubscribed",
    "suspended",
    "enabled",
    "disabled",
    "transaction.message.id",
    "transaction.message.resend",
    "transaction.message.type",
    "transaction.message.date",
    "transaction.message.transaction-type",
    "transaction.message.transaction-functioncode",
    "transaction.message.transaction-date",
    "transaction.message.card-pan",
    "transaction.message.card-expiry",
    "transaction.message.transaction-amount",
    "transaction.message.transaction-currency",
    "transaction.message.card-iso2track",
    "transaction.message.authcode",
    "transaction.message.actioncode",
};
// The first value token is 128, so the last one less 127 is the number of texts: 44 texts end at
// token 171. New texts belong at the end, together with a new last token here.
static_assert(std::size(kValueTexts) == cfgm_attrvalue_message_actioncode - 127);

// The element names indexed by token - 5, as the dictionary looks them up;
// tokens without an element (47, the rest of page 0, the start of page 1)
// hold null and read as "unknown".
constexpr std::size_t kElementSlots = cfgm_element_kern_app_lev - 4;

// Spreads the pairs over an array whose slots all start as null. Slot 0 is token 5 and the last
// slot is cfgm_element_kern_app_lev, so an element with a higher token needs kElementSlots raised
// first.
constexpr std::array<const char*, kElementSlots> element_slots() {
  std::array<const char*, kElementSlots> slots{};
  // A token below 5 or past the last slot would index outside the array, which stops the build
  // because this runs in a constant expression. Two pairs with the same token are not noticed: the
  // later name replaces the earlier.
  for (const named_token& e : kElementNames) slots[e.token - 5] = e.name;
  return slots;
}

// Kept as a named constant with static lifetime, so that the dictionary can refer to the slots for
// as long as the program runs.
constexpr std::array<const char*, kElementSlots> kElementSlotNames = element_slots();

}  // namespace

// Initialised at compile time, so the dictionary is ready before any constructor of a static
// object runs. The arguments go in the order elements, value texts, attribute names, which is not
// the order of the lists above; the last two have the same element type.
constinit const bxml_dictionary cfgm_dictionary =
    bxml_make_dictionary(kElementSlotNames, kValueTexts, kAttrNames);
