// Application selection on the simulated card: the terminal's AID list,
// the candidates, the final selection and the data of a candidate.
#include <algorithm>
#include <cstring>

#include "platforms/simulator/simulation/api/amg.h"
#include "platforms/simulator/simulation/emv_kernel_state.h"
#include "platforms/simulator/simulation/emv_tlv.h"
#include "platforms/simulator/simulation/emv_trace.h"
#include "platforms/simulator/simulation/icc_cards.h"
#include "platforms/simulator/simulation/smc_reader.h"

namespace {

using zuk::sim::emv_kernel;
using zuk::sim::icc_reader;

constexpr std::uint16_t kStatusOk = 0x9000;
constexpr std::uint16_t kStatusAidBlocked = 0x6283;
constexpr std::uint16_t kStatusCardBlocked = 0x6A81;
constexpr std::uint16_t kStatusNotFound = 0x6A82;

// Splits a status word for the trace: 0x6283 gives hi 0x62 and lo 0x83.
std::uint8_t hi(std::uint16_t sw) { return static_cast<std::uint8_t>(sw >> 8); }
std::uint8_t lo(std::uint16_t sw) { return static_cast<std::uint8_t>(sw); }

// The checks of the selection calls, in order.
std::int16_t selection_check(bool args_ok) {
  const auto& r = icc_reader();
  if (!args_ok) return ERR_INVALID_PARAMETER;
  if (r.open) return AMG_ERR_CHANNEL;
  if (r.state == zuk::sim::kEmvNoPayment) return AMG_ERR_SESSION_NOT_OPENED;
  if (r.state == zuk::sim::kEmvCardGone) return AMG_ERR_CARD_REMOVED;
  if (r.cur_card == nullptr || r.cur_card->power_on == 0) return AMG_ERR_CARD_PROCESSING;
  return 0;
}

// A view into the card's data, empty when the application has no AID; it is valid as long as the
// application is.
std::span<const std::uint8_t> aid_of(const icc_app& app) {
  if (app.aid == nullptr) return {};
  return {app.aid->value.get(), app.aid->length};
}

// The SELECT status a card without directory answers for an application.
std::uint16_t select_status(const icc_app& app) {
  // A status other than these three is answered as 0x6A82, not found, whatever value the card file
  // holds.
  switch (app.status) {
    case kStatusOk:
    case kStatusAidBlocked:
    case kStatusCardBlocked:
      return app.status;
    default:
      return kStatusNotFound;
  }
}

// Whether a row of the AID list accepts the application; without
// directory each row tried is traced as a SELECT.
bool row_accepts(const amgAid_t& row, const icc_app& app, bool pse) {
  const auto aid = aid_of(app);
  const std::size_t row_len = std::min<std::size_t>(row.aidLength, sizeof row.aidName);
  // The row may be shorter than the card's AID but not longer: a row of 5 bytes fits an AID of 7
  // that starts with them, while a row of 7 never fits an AID of 5. The length test also keeps the
  // comparison inside the AID.
  const bool prefix = row_len <= aid.size() && std::equal(row.aidName, row.aidName + row_len, aid.begin());
  if (!pse) {
    const std::uint16_t sw = prefix ? select_status(app) : kStatusNotFound;
    // Traced before the outcome is known, so rows that fail show up as well, with 0x6A82 and no
    // application.
    AddSelectAidApdu(row.aidName, static_cast<std::uint8_t>(row_len), prefix ? &app : nullptr, hi(sw), lo(sw));
  }
  if (!prefix) return false;
  const bool exact = row_len == aid.size();
  // A partial match counts just when the row's indicator is 1. With a directory the status is not
  // looked at, so a blocked application can become a candidate and is turned away later, in
  // amgEmvFinalSelect.
  return (pse || app.status == kStatusOk) && (exact || row.aidAppSelIndicator == 1);
}

// Appends without a bound of its own: the caller must make sure that nbAid is below AMG_MAX_AID.
void add_candidate(amgSelectionResult_t& result, const icc_app& app) {
  amgElementAidCandidate_t& entry = result.emv.tbAid[result.emv.nbAid++];
  // Cleared first because name and priority are optional; without it an entry could show those of
  // an earlier selection.
  entry = {};
  const auto aid = aid_of(app);
  entry.aidLength = static_cast<std::uint8_t>(std::min(aid.size(), sizeof entry.aidName));
  std::copy_n(aid.begin(), entry.aidLength, entry.aidName);
  if (app.aidName != nullptr) {
    entry.appNameLength = std::min<std::uint8_t>(app.aidName->length, sizeof entry.appName);
    std::copy_n(app.aidName->value.get(), entry.appNameLength, entry.appName);
  }
  if (app.prior != nullptr && app.prior->length > 0) entry.priorityIndic = app.prior->value[0];
}

}  // namespace

std::int16_t amgSelectionCriteriaAdd(std::uint8_t criteriaType, std::uint16_t criteriaSize, const void* ptData) {
  if (ptData == nullptr || criteriaSize < AMG_CRITERIA_HEADER || criteriaSize > AMG_CRITERIA_MAX)
    return ERR_INVALID_PARAMETER;
  if (criteriaType != AMG_CRITERIA_AID_LIST) return AMG_ERR_CRITERIA_UNKNOWN;
  auto& k = emv_kernel();
  // A row with length 0 ends the list in amgAskSelection. Without the clearing, a shorter list
  // would be followed by rows left from a longer one.
  k.criteria.fill(0);
  // Whole rows are kept and a cut-off last one is dropped: data for two and a half rows stores
  // two.
  const std::size_t rows = (criteriaSize - AMG_CRITERIA_HEADER) / sizeof(amgAid_t);
  std::memcpy(k.criteria.data(), ptData, AMG_CRITERIA_HEADER + rows * sizeof(amgAid_t));
  k.criteria_added = true;
  return 0;
}

std::int16_t amgSelectionCriteriaDel(std::uint8_t criteriaType) {
  if (criteriaType != AMG_CRITERIA_AID_LIST) return AMG_ERR_CRITERIA_UNKNOWN;
  // The bytes stay, but amgAskSelection does not look at them until a new list is added.
  emv_kernel().criteria_added = false;
  return 0;
}

std::int16_t amgAskSelection(amgSelectionResult_t* amgSelectionResult, std::uint16_t appli_Id,
                             std::uint16_t max_buff_length, std::uint8_t* debug_buff) {
  if (const std::int16_t rc = selection_check(amgSelectionResult != nullptr); rc != 0) return rc;
  amgSelectionResult_t& result = *amgSelectionResult;
  result.selectionType = 1;
  // Emptied before the early returns below, so a blocked card or a missing AID list leaves no old
  // candidates.
  result.emv.nbAid = 0;
  // Set before the first command is traced, so that the whole selection goes to the buffer of this
  // call.
  zuk::sim::emv_trace_set_buffer(debug_buff, max_buff_length);

  const icc_card& card = *icc_reader().cur_card;
  const bool pse = card.pse != 0;
  if (!pse) {
    AddApdu(zuk::sim::kApduSelectPse, hi(kStatusNotFound), lo(kStatusNotFound));
  } else {
    for (const icc_app* app = card.apps; app != nullptr; app = app->next) {
      // One application with the card-blocked status blocks the whole card when it has a
      // directory. Without one, that status appears in the trace of the single SELECT and the
      // search goes on.
      if (app->status == kStatusCardBlocked) {
        AddApdu(zuk::sim::kApduSelectPse, hi(kStatusCardBlocked), lo(kStatusCardBlocked));
        return AMG_ERR_CARD_BLOCKED;
      }
    }
    AddApdu(zuk::sim::kApduSelectPse, hi(kStatusOk), lo(kStatusOk));
  }

  const auto& k = emv_kernel();
  if (!k.criteria_added) return 0;
  std::uint16_t criteria_app = 0;
  // The criteria begin with the number of the application they were added for. An appli_Id of 0
  // accepts any; a different number ends the call with success and no candidates.
  std::memcpy(&criteria_app, k.criteria.data(), sizeof criteria_app);
  if (appli_Id != 0 && appli_Id != criteria_app) return 0;

  // Applications form the outer loop, so the candidates keep the card's order, and the break after
  // a match lists an application once even if several rows accept it.
  for (const icc_app* app = card.apps; app != nullptr && result.emv.nbAid < AMG_MAX_AID; app = app->next) {
    for (std::size_t i = 0; i < AMG_MAX_AID; ++i) {
      amgAid_t row;
      // Copied out because the rows sit in a plain byte array, where an amgAid_t might not be
      // aligned.
      std::memcpy(&row, k.criteria.data() + AMG_CRITERIA_HEADER + i * sizeof row, sizeof row);
      if (row.aidLength == 0) break;
      if (row_accepts(row, *app, pse)) {
        add_candidate(result, *app);
        break;
      }
    }
  }
  return 0;
}

std::int16_t amgEmvFinalSelect(const char* channel, amgElementAidCandidate_t* aidSelected,
                               amgSelectionResult_t* amgSelectionResult, void* CardAnswer,
                               std::uint16_t max_buff_length, std::uint8_t* debug_buff) {
  const bool args = channel != nullptr && aidSelected != nullptr && CardAnswer != nullptr && amgSelectionResult;
  if (const std::int16_t rc = selection_check(args); rc != 0) return rc;
  zuk::sim::emv_trace_set_buffer(debug_buff, max_buff_length);

  auto& r = icc_reader();
  icc_app* app = r.cur_card->apps;
  for (; app != nullptr; app = app->next) {
    const auto aid = aid_of(*app);
    // The size is tested first: the comparison runs over the card's AID length and must not read
    // past aidName.
    if (aid.size() <= sizeof aidSelected->aidName && std::equal(aid.begin(), aid.end(), aidSelected->aidName)) break;
  }
  if (app == nullptr) return AMG_ERR_AID_SELECTED;

  const std::uint8_t selaid_len = std::min<std::uint8_t>(aidSelected->aidLength, sizeof aidSelected->aidName);
  if (app->status == kStatusOk) {
    AddSelectAidApdu(aidSelected->aidName, selaid_len, app, hi(kStatusOk), lo(kStatusOk));
    // Application and state change together, and just on success; the later steps check both in
    // emv_step_check. The failing paths below leave an earlier selection as it was.
    r.cur_app = app;
    r.state = zuk::sim::kEmvSelected;
    return 0;
  }
  if (app->status == kStatusCardBlocked) {
    AddSelectAidApdu(aidSelected->aidName, selaid_len, app, hi(kStatusCardBlocked), lo(kStatusCardBlocked));
    return AMG_ERR_CARD_BLOCKED;
  }
  AddSelectAidApdu(aidSelected->aidName, selaid_len, app, hi(kStatusAidBlocked), lo(kStatusAidBlocked));
  // A blocked application leaves the list the cardholder chooses from.
  auto& list = amgSelectionResult->emv;
  const std::size_t count = std::min<std::size_t>(list.nbAid, AMG_MAX_AID);
  amgElementAidCandidate_t* const first = list.tbAid;
  // There is an entry to remove when aidSelected points into the list itself. With three
  // candidates and the second one chosen, the third moves to its place and nbAid becomes 2, so
  // aidSelected then shows the next candidate.
  if (aidSelected >= first && aidSelected < first + count) {
    std::copy(aidSelected + 1, first + count, aidSelected);
    list.nbAid = static_cast<std::uint16_t>(count - 1);
  }
  // The state is unchanged, so the caller can go straight on to choose another candidate.
  return AMG_ERR_RESELECT;
}

void amgEmvSelectStatus(amgEmvSelectionDebug_t* pSelectStatus) {
  if (pSelectStatus == nullptr) return;
  pSelectStatus->nbSelect = 0;
  const icc_card* card = icc_reader().cur_card;
  // Statuses are listed for cards without a directory, where applications are selected one by one;
  // otherwise the count stays 0.
  if (card == nullptr || card->pse != 0) return;
  for (const icc_app* app = card->apps; app != nullptr && pSelectStatus->nbSelect < AMG_MAX_AID; app = app->next) {
    SelectionSW1SW2_t& row = pSelectStatus->select[pSelectStatus->nbSelect++];
    row = {};
    const auto aid = aid_of(*app);
    row.terminalAidNameLength = static_cast<std::uint8_t>(std::min(aid.size(), sizeof row.terminalAidName));
    std::copy_n(aid.begin(), row.terminalAidNameLength, row.terminalAidName);
    // The status as the card file has it, not mapped to 0x6A82 as select_status does for the
    // trace.
    row.selectSW1SW2 = app->status;
  }
}

// Looks the candidate up by its AID and does not use cur_app, so it works before the final
// selection.
std::int16_t amgEmvSelectData(std::uint8_t candidateAidLength, const std::uint8_t* candidateAid,
                              const std::uint8_t* DOL, std::uint16_t Size_TLVtoAppli, std::uint8_t* TLVtoAppli) {
  const auto& r = icc_reader();
  if (candidateAid == nullptr || DOL == nullptr || TLVtoAppli == nullptr || Size_TLVtoAppli < 2)
    return ERR_INVALID_PARAMETER;
  // Unlike the other calls, this one reads while the browser holds the reader.
  if (!r.open) return AMG_ERR_CHANNEL;
  if (r.state == zuk::sim::kEmvCardGone) return AMG_ERR_CARD_REMOVED;
  if (r.cur_card == nullptr || r.cur_card->power_on == 0) return AMG_ERR_CARD_PROCESSING;
  const std::span<const std::uint8_t> wanted{candidateAid, candidateAidLength};
  for (const icc_app* app = r.cur_card->apps; app != nullptr; app = app->next) {
    const auto aid = aid_of(*app);
    // The whole AID must match in length and content; a prefix that row_accepts would take is not
    // enough here.
    if (std::equal(aid.begin(), aid.end(), wanted.begin(), wanted.end()))
      return zuk::sim::fill_tags(*app, zuk::sim::caller_buffer(DOL), {TLVtoAppli, Size_TLVtoAppli}, false);
  }
  return AMG_ERR_CARD_PROCESSING;
}
