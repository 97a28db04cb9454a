// Final selection: the application chosen automatically or by the page, its
// kernel context, the transaction prepared and the card's data checked.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "browser/parsers/icc/icc_emv_data.h"
#include "browser/parsers/icc/icc_flow.h"
#include "browser/parsers/icc/icc_hex.h"
#include "browser/parsers/icc/icc_pan_check.h"
#include "browser/parsers/icc/icc_records.h"
#include "browser/parsers/icc/icc_table_reader.h"
#include "browser/parsers/icc/icc_trace.h"
#include "utils/common/errors.h"
#include "utils/tracelog/tracelog.h"

namespace {

// Takes a card from its candidate list to a transaction ready for cardholder verification.
// exec_icc_final_select goes by automatic or manual choice; either way candidate_try runs kernel
// selection, context and preparation for one entry. ICC_ERR_SELECTION_RETRY disables that entry
// and leads to the next one, or back to the page. after_selection then authenticates the card's
// data, publishes it and sets FIN_SEL_APP_STATE. Candidates, records and exchange buffers are
// shared through g_icc_parser, with aid_index naming the entry in use; a final failure of the
// selection closes the payment.
bool has_rid(const amgElementAidCandidate_t& c, const std::uint8_t (&rid)[5]) {
  return c.aidLength >= 5 && std::equal(rid, rid + 5, c.aidName);
}

amgElementAidCandidate_t& candidate_at(_icc_parser_obj& p, int idx) { return p.selection_result.emv.tbAid[idx]; }

// The terminal's tables as one selection reads them: once, however many
// candidates it tries.
struct selection_tables {
  icc_table_reader applications{ICC_TABLE_APPLICATIONS};
  icc_table_reader providers{ICC_TABLE_PROVIDERS};
};

// The application record of the candidate: exact AID first, then partial.
int application_record_read(_icc_parser_obj& p, selection_tables& tables, const amgElementAidCandidate_t& c) {
  p.emvCardAppl = {};
  p.emvCardAppl.aid_length = std::min<std::uint8_t>(c.aidLength, sizeof c.aidName);
  std::copy_n(c.aidName, p.emvCardAppl.aid_length, p.emvCardAppl.aid);
  int partial = 0;
  int rc = tables.applications.find(&p.emvCardAppl, &partial);
  // Only a missing exact match leads to the partial search; another error is returned as it is.
  if (rc == ICC_ERR_NO_APPLICATION) {
    partial = 1;
    rc = tables.applications.find(&p.emvCardAppl, &partial);
  }
  if (rc != 0) return rc;
  p.emvCardProvider = {};
  std::copy_n(p.emvCardAppl.provider_key, 2, p.emvCardProvider.key);
  return tables.providers.find(&p.emvCardProvider, nullptr);
}

// Selects one entry in the kernel and refines a failure with what the debug buffer recorded: a
// blocked application outranks a blocked card, and both outrank the plain converted code.
int final_select_candidate(_icc_parser_obj& p, int idx) {
  // A copy: the kernel drops a reselected entry from the list it is given.
  amgElementAidCandidate_t chosen = candidate_at(p, idx);
  int rc = 0;
  {
    KernelCall call;
    rc = EmvFinalSelect(&chosen, &p.selection_result, &p.smc_card_answer, sizeof p.smc_card_answer, p.debug_buffer);
  }
  const int flags = selection_debug_buffer_parse(p.debug_buffer);
  if (rc == 0) return 0;
  // A reselection leaves the candidate to the next try; the trace tells
  // the page what else was blocked.
  const int code = error_emv_to_iccemv_convert(rc, ICC_ERR_SELECTION);
  if (code == ICC_ERR_SELECTION_RETRY || flags < 0) return code;
  if (flags & TRACE_APP_BLOCKED) return ICC_ERR_APP_BLOCKED;
  if (flags & TRACE_CARD_BLOCKED) return ICC_ERR_CARD_BLOCKED;
  return code;
}

// Reads the terminal's records, builds the three context buffers and opens the kernel context. The
// records come first because the application's answers draw on them.
int context_init_over_tables(_icc_parser_obj& p, selection_tables& tables, int idx) {
  const amgElementAidCandidate_t& c = candidate_at(p, idx);
  int rc = application_record_read(p, tables, c);
  if (rc != 0) return rc;
  // One proprietary tag block goes along for the two RIDs tested here; other AIDs get a count of 0
  // and a null pointer.
  std::uint8_t prop_count = 0;
  const std::uint8_t* prop = nullptr;
  if (has_rid(c, MasterCardRID)) {
    prop_count = 1;
    prop = g_prop_tags_data_mc;
  } else if (has_rid(c, JCBRID)) {
    prop_count = 1;
    prop = g_prop_tags_data_jcb;
  }
  // The card's presence rule belongs to the transaction, not to the data.
  const auto presence = p.used_tags.MandatoryCardPresence;
  p.used_tags = {};
  p.used_tags.MandatoryCardPresence = presence;
  // Requests and answers of a former candidate must not reach this one: answer_kernel_requests
  // reads DObjListEMV, which is handed to EmvInitContext to fill anew.
  std::memset(p.DObjListEMV, 0, sizeof p.DObjListEMV);
  std::memset(p.TLVCollectionEMV, 0, sizeof p.TLVCollectionEMV);
  std::memset(p.DObjListAppli, 0, sizeof p.DObjListAppli);
  std::memset(p.TLVCollectionAppli, 0, sizeof p.TLVCollectionAppli);
  if ((rc = card_answer_tlv_buffer_prepare()) != 0 || (rc = application_tlv_buffer_prepare(&c)) != 0 ||
      (rc = transaction_tlv_buffer_prepare()) != 0)
    return rc;
  {
    KernelCall call;
    rc = EmvInitContext(p.card_answer_buf, p.appl_data_buffer, p.transaction_data_buf, prop_count,
                        const_cast<std::uint8_t*>(prop), sizeof p.DObjListEMV, p.DObjListEMV);
  }
  // Kernel codes are not converted here, so even AMG_ERR_RESELECT ends as ICC_ERR_CONTEXT and no
  // other candidate is tried.
  if (rc != 0) {
    icc_card_set_verdict(ICC_ERR_CONTEXT);
    return ICC_ERR_CONTEXT;
  }
  return 0;
}

int transaction_preparation(_icc_parser_obj& p) {
  static constexpr std::uint16_t kAskBack[] = {0x50,   0x9F12, 0x9F11, 0x5F2D, 0x5F28, 0x57,   0x5A,
                                               0x82,   0x8F,   0x5F20, 0x5F24, 0x5F25, 0x5F34, 0x9F42,
                                               0x9F44, 0x9F08, 0x5F30, 0x8E,   0x9F07, 0x9F0D, 0x9F0E,
                                               0x9F0F, 0x9F36, 0x9F35, 0x9F33, 0x9F40};
  // DF42 and 9F1D are put on the list even when the kernel did not request them.
  int rc = answer_kernel_requests({0xDF42, 0x9F1D});
  if (rc == 0) rc = ask_back(kAskBack);
  if (rc == 0) {
    KernelCall call;
    rc = error_emv_to_iccemv_convert(
        EmvTransactionPreparation(p.DObjListAppli, p.TLVCollectionEMV, sizeof p.TLVCollectionEMV, p.TLVCollectionAppli,
                                  sizeof p.DObjListEMV, p.DObjListEMV),
        ICC_ERR_PREPARATION);
  }
  if (rc != 0) {
    icc_card_set_verdict(rc);
    return rc;
  }
  parse_debug_buffer_for_apdu_storage(p.debug_buffer);
  analyze_answer();
  const int pan = PANConsistencyChecking();
  if (pan < 0) return pan;
  if (pan == 1) {
    TRACE(ICC_EMV_PARSER, "PAN Consistency Check FAILED");
    // Validation with false and the action analysis still run before the payment is given up;
    // their results do not change the returned code.
    transaction_validation(false);
    transaction_action_analysis();
    return ICC_ERR_PAN_CONSISTENCY;
  }
  static constexpr std::uint16_t kTerminal[] = {0x9F35, 0x9F33, 0x9F40};
  return update_variables(kTerminal);
}

// The flag stays in the candidate list, so later passes and manual choices skip the entry.
void candidate_disable(_icc_parser_obj& p, int idx) { candidate_at(p, idx).flagDesable = 1; }

// Final selection, context and preparation of one candidate.
int candidate_try(_icc_parser_obj& p, selection_tables& tables, int idx) {
  // Set before anything else, because data_auth and selected_app_read find the selected entry
  // through it.
  p.aid_index = static_cast<std::uint8_t>(idx);
  int rc = final_select_candidate(p, idx);
  if (rc == 0) rc = context_init_over_tables(p, tables, idx);
  if (rc != 0) return rc;
  rc = transaction_preparation(p);
  // A retry out of preparation finds a context open, which must be closed before the next
  // candidate opens its own; a retry out of final selection comes before that point.
  if (rc == ICC_ERR_SELECTION_RETRY) {
    KernelCall call;
    EmvCloseContext();
  }
  return rc;
}

// Tries the candidates by priority until one gives a code other than a retry. Each retry disables
// an entry, so the loop ends at the latest when none is left.
int emv_icc_app_select_auto(_icc_parser_obj& p, selection_tables& tables) {
  amgEmvCandidateList_t& r = p.selection_result.emv;
  const int n = r.nbAid;
  std::array<int, AMG_MAX_AID> order{};
  for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
  // By priority, a candidate without one after all that have one.
  auto rank = [&r](int i) {
    // The low four bits are the priority and 0 means none: 81 ranks 1, while 00 ranks 16, behind
    // the lowest real priority of 15.
    const int prio = r.tbAid[i].priorityIndic & 0x0F;
    return prio == 0 ? 16 : prio;
  };
  // Equal ranks keep their list order. Priorities 2, 0, 1 give the index order 2, 0, 1.
  std::stable_sort(order.begin(), order.begin() + n, [&](int a, int b) { return rank(a) < rank(b); });
  for (int i = 0; i < n; ++i) {
    p.emv_appli_list[i].idx = static_cast<std::uint8_t>(order[static_cast<std::size_t>(i)]);
    p.emv_appli_list[i].api = r.tbAid[order[static_cast<std::size_t>(i)]].priorityIndic;
  }
  bool needed_confirmation = false;
  for (;;) {
    int chosen = -1;
    for (int i = 0; i < n && chosen < 0; ++i) {
      const int idx = order[static_cast<std::size_t>(i)];
      amgElementAidCandidate_t& c = r.tbAid[idx];
      if (c.flagDesable != 0) continue;
      // Bit 0x80 asks for the cardholder's confirmation, which automatic choice cannot give; the
      // entry is dropped, and ICC_ERR_CONFIRMATION is returned if no other entry is left.
      if ((c.priorityIndic & 0x80) != 0) {
        c.flagDesable = 1;
        needed_confirmation = true;
        continue;
      }
      chosen = idx;
    }
    if (chosen < 0) return needed_confirmation ? ICC_ERR_CONFIRMATION : ICC_ERR_NO_CANDIDATES;
    const int rc = candidate_try(p, tables, chosen);
    if (rc != ICC_ERR_SELECTION_RETRY) return rc;
    candidate_disable(p, chosen);
  }
}

int candidate_by_aid(const amgEmvCandidateList_t& r, std::string_view hex) {
  std::uint8_t aid[16];
  const auto len = hex_parse(hex, aid);
  if (!len) return -1;
  for (int i = 0; i < r.nbAid; ++i)
    if (r.tbAid[i].aidLength == *len && std::equal(aid, aid + *len, r.tbAid[i].aidName)) return i;
  return -1;
}

// A prefix is enough: CRED finds the first candidate named CREDIT. An empty label matches the
// first entry.
int candidate_by_label(const amgEmvCandidateList_t& r, std::string_view label) {
  for (int i = 0; i < r.nbAid; ++i) {
    const amgElementAidCandidate_t& c = r.tbAid[i];
    const std::string_view name(reinterpret_cast<const char*>(c.appName),
                                std::min<std::size_t>(c.appNameLength, sizeof c.appName));
    if (name.starts_with(label)) return i;
  }
  return -1;
}

int emv_icc_app_select_manual(_icc_parser_obj& p, selection_tables& tables, bool by_aid, std::string_view text) {
  const amgEmvCandidateList_t& r = p.selection_result.emv;
  const int idx = by_aid ? candidate_by_aid(r, text) : candidate_by_label(r, text);
  // Starting as a retry makes an unknown or disabled choice behave like a kernel reselection: the
  // list is rebuilt for the page.
  int rc = ICC_ERR_SELECTION_RETRY;
  if (idx >= 0 && r.tbAid[idx].flagDesable == 0) rc = candidate_try(p, tables, idx);
  if (rc == ICC_ERR_SELECTION_RETRY) {
    if (idx >= 0) candidate_disable(p, idx);
    emv_app_list_build(nullptr);
  }
  icc_write_text("card.emv.selected_app", "manual");
  return rc;
}

int data_auth(_icc_parser_obj& p) {
  if (p.used_tags.CaPublicKeyIndex.present) {
    p.RsaData = {};
    p.RsaData.check.KeyIndicator = p.used_tags.CaPublicKeyIndex.value[0];
    const bool found = read_record(ICC_TABLE_RSA_KEYS, &p.RsaData, candidate_at(p, p.aid_index).aidName) == 0;
    // Without a key record the index is marked absent, so from here on present implies a loaded
    // RsaData. This must be settled before the answers are built.
    p.used_tags.CaPublicKeyIndex.present = found ? 1 : 0;
  }
  int rc = answer_kernel_requests({0xDF42});
  if (rc == 0) {
    KernelCall call;
    rc = EmvDataAuthentication(p.DObjListAppli, p.TLVCollectionEMV, sizeof p.TLVCollectionEMV, p.TLVCollectionAppli,
                               sizeof p.DObjListEMV, p.DObjListEMV);
  }
  return error_emv_to_iccemv_convert(rc, ICC_ERR_DATA_AUTH);
}

// What the page learns of the selected application.
int selected_app_read(_icc_parser_obj& p) {
  amgElementAidCandidate_t& c = candidate_at(p, p.aid_index);
  // Two length bytes, then five bytes of tags: 9F12, 9F11 and 50.
  std::uint8_t dol[] = {0x00, 0x05, 0x9F, 0x12, 0x9F, 0x11, 0x50};
  smart_card_channel_open();
  const int rc = EmvSelectData(c.aidLength, c.aidName, dol, sizeof p.TLVCollectionAppli, p.TLVCollectionAppli);
  if (rc != 0) return ICC_ERR_KERNEL_SELECT_DATA;
  analyze_answer();
  return 0;
}

// Finishes a successful selection. Authentication comes first, so its failure keeps the card tags
// below from being published; the state is set last, once the other steps have succeeded.
int after_selection(_icc_parser_obj& p) {
  if (int rc = data_auth(p); rc != 0) return rc;
  if (int rc = selected_app_read(p); rc != 0) return rc;
  static constexpr std::uint16_t kAmounts[] = {0x81, 0x9F04};
  // These two answers are left in TLVCollectionEMV, the buffer the first verification call passes
  // with option 0.
  if (int rc = answer_only(kAmounts); rc != 0) return rc;
  if (int rc = icc_card_set_verdict(2); rc != 0) return rc;
  static constexpr std::uint16_t kCardTags[] = {0x4F,   0x50,   0x9F12, 0x9F11, 0x5F2D, 0x5F28, 0x57,   0x5A,
                                                0x82,   0x9F07, 0x9F0D, 0x9F0E, 0x9F0F, 0x9F36, 0x5F20, 0x5F24,
                                                0x5F25, 0x5F34, 0x9F42, 0x9F44, 0x9F08, 0x5F30, 0x8E};
  if (int rc = update_variables(kCardTags); rc != 0) return rc;
  for (const char* name : {"card.emv.selected_app", "card.emv.app_list", "card.emv.aid_list", "card.emv.app_status_list"})
    if (icc_write_text(name, "") != 0) return ICC_ERR_VARLIB;
  p.state = FIN_SEL_APP_STATE;
  return 0;
}

int final_select_fail(int code) {
  payment_transaction_close();
  return icc_card_bad_data_err(code);
}

}  // namespace

int g_context_init(_icc_parser_obj& p, int idx) {
  selection_tables tables;
  return context_init_over_tables(p, tables, idx);
}

int exec_icc_final_select(int, uint32_t*) {
  _icc_parser_obj* p = g_icc_parser;
  if (p == nullptr) return ICC_ERR_INTERNAL;
  // Set before the card check: from here on the kernel's report of a removed card becomes
  // ICC_ERR_CARD_REMOVED instead of passing as success.
  p->used_tags.MandatoryCardPresence = 1;
  if (const int rc = icc_check_card(); rc != 0) return return_errcode(rc);
  if (p->state != INIT_APP_STATE) return icc_card_set_verdict(ICC_ERR_INCONSISTENT);
  const std::string app = icc_read_text("card.emv.selected_app");
  const std::string aid = icc_read_text("card.emv.selected_aid");
  if (!app.empty() && !aid.empty()) return final_select_fail(ICC_ERR_NO_APP_TO_SELECT);
  if (cvbr_error_code == ICC_ERR_SELECTION_RETRY || cvbr_error_code == -4380) cvbr_error_code = 0;
  int rc = 0;
  selection_tables tables;
  // A manual choice is remembered: later calls stay manual while final_select_manual is set, even
  // with both variables empty.
  if (app.empty() && aid.empty() && p->final_select_manual == 0) {
    rc = emv_icc_app_select_auto(*p, tables);
  } else {
    rc = emv_icc_app_select_manual(*p, tables, !aid.empty(), aid.empty() ? app : aid);
    p->final_select_manual = 1;
    // A retry returns 0 with the payment open and the state still INIT_APP_STATE, so the page can
    // call this step again with another choice.
    if (rc == ICC_ERR_SELECTION_RETRY) {
      // The page offers the list again.
      icc_card_bad_data_err(rc);
      icc_write_int("err.code.low", rc);
      return 0;
    }
    icc_write_int("err.code.low", rc);
  }
  if (rc == 0) rc = after_selection(*p);
  return rc != 0 ? final_select_fail(rc) : 0;
}
