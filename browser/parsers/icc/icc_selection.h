// The terminal's AID list for the kernel's selection, the service that owns
// a card's AID, and the selection of an AID the card answered directly.
#pragma once

#include <cstdint>

#include "platforms/terminal/emv/emv_kernel.h"

// The terminal's AID list as the kernel's selection criteria take it: a
// 20-byte header (term_app_id little-endian), then 19-byte rows.
struct table_aid_descriptor {
  uint8_t term_app_id[2];
  char TermAppName[16];
  uint8_t add_term_capp[2];
  amgAid_t tb_aid[AMG_MAX_AID];
};
static_assert(sizeof(table_aid_descriptor) == AMG_CRITERIA_MAX);

// The criteria bytes of a list of `count` rows.
constexpr uint16_t aid_list_size(int count) {
  return static_cast<uint16_t>(AMG_CRITERIA_HEADER + static_cast<unsigned>(count) * sizeof(amgAid_t));
}

// The candidate of the selection result at aid_index, or null.
amgElementAidCandidate_t* selected_candidate();

// Builds the active service's AID list from "iab": every live record among
// its first 64 (and at most `max_rows`), *done_cnt the rows. With
// `delete_criteria` the kernel's criteria are deleted first (-32852). 0;
// -32831 (no file) or -32834 (unreadable, a short record); -32824 when no
// record is live. -32834 and -32824 also reset `cfgm.icc_id`, `cfgm.icc_ver`.
int icc_get_aid_list(table_aid_descriptor* descriptor, int max_rows, int* done_cnt, int delete_criteria);
// Hands the active service's AID list to the kernel: 0, -32824 without a
// live AID, -32805 when the kernel refuses, or the list's code.
int aids_transfer();

// The live record of the active service whose AID begins the card's AID:
// 0 with `out` filled; -32838 when none; -32831/-32834 as the list.
int icc_DoesThisAIDBelongToMyCurrentService(int length, const uint8_t* aid, amgAid_t* out);
// Makes current the service whose matching record has the lowest priority
// index (a later service wins a tie), and the AID the single candidate
// (copied to `out` when given) and the page's selected AID. When no service
// owns it the current service stays. 0.
int icc_DoesThisAIDBelongToOneService(int length, const uint8_t* aid, amgElementAidCandidate_t* out);
// Selection done outside the kernel: the transaction goes on from final
// selection.
void icc_bypass_selection();
// The context of a candidate selected outside the kernel's list: the
// page's amount and "debit" as the transaction type written first, then the
// context opened as after final selection. 0; -32839 without a parser or
// for a candidate outside the selection result; -32855 when a variable
// cannot be written; else the context's code.
int context_init_withSelectionBypass(int amount, int candidate);
// Nothing to hand over on this platform: 0.
int icc_aids2gma(int logicalId);
// The card's answer to a SELECT becomes the parser's card answer; the DF
// name (84) inside its FCI template (6F) gives one entry of `emvList` with
// its selection flag set. 1 (the entries), -32839 for an answer above 255
// bytes (the card answer's room), -32838 without a DF name.
int gma_selection_parse(const uint8_t* card_answer, int length, amgAid_t* emvList);
