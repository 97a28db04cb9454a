// Action analysis: the decision between offline approval, going online and
// declining, and the cryptogram that carries it.
#include <array>

#include "platforms/simulator/gui/glue/sim_glue.h"
#include "platforms/simulator/simulation/api/amg.h"
#include "platforms/simulator/simulation/emv_decision.h"
#include "platforms/simulator/simulation/emv_kernel_state.h"
#include "platforms/simulator/simulation/emv_tlv.h"
#include "platforms/simulator/simulation/emv_trace.h"
#include "platforms/simulator/simulation/icc_cards.h"
#include "platforms/simulator/simulation/smc_reader.h"

namespace {

using zuk::sim::emv_app;
using zuk::sim::emv_set_state;
using zuk::sim::emv_state;

constexpr std::uint8_t kGacAac = 0x00;
constexpr std::uint8_t kGacTc = 0x40;
constexpr std::uint8_t kGacArqc = 0x80;
constexpr std::uint8_t kTsiRiskManagement = 0x28;  // card and terminal risk management performed

// The online result is wanted at completion only when going online.
constexpr std::array<std::uint8_t, 4> kRequestOnlineResult{0x00, 0x02, 0xDF, 0x39};
constexpr std::array<std::uint8_t, 4> kRequestNothing{0x00, 0x00, 0xDF, 0x39};

// Four bytes are written without a size check, so the caller must have proven the list holds them.
// Both forms end in DF 39; the leading count is 2 when going online and 0 otherwise.
void write_request(std::uint8_t* list, std::uint8_t gac) {
  const auto& bytes = gac == kGacArqc ? kRequestOnlineResult : kRequestNothing;
  std::copy(bytes.begin(), bytes.end(), list);
}

int state_of(std::uint8_t gac) {
  switch (gac) {
    case kGacTc:
      return zuk::sim::kEmvTc;
    case kGacArqc:
      return zuk::sim::kEmvArqc;
    default:
      return zuk::sim::kEmvFinished;
  }
}

// The verdict the application's policy gives, before the action codes.
// False when the card left while the user answered.
bool policy_verdict(icc_app& app, icc_verdict& verdict) {
  switch (app.policy) {
    case ICC_POLICY_ONLINE:
      // The limit must lie above the amount: with a limit of 100, an amount of 99 stays offline
      // and 100 goes online.
      verdict = app.txn.floor_limit > app.txn.amount ? ICC_OFFLINE : ICC_ONLINE;
      return true;
    case ICC_POLICY_ONLINE_STRICT:
      verdict = ICC_ONLINE;
      return true;
    case ICC_POLICY_OFFLINE:
      verdict = ICC_OFFLINE;
      return true;
    case ICC_POLICY_ASK: {
      verdict = icc_risk_mgmt_ask(0);
      // The question pumps window events: the card may have gone meanwhile.
      const auto& r = zuk::sim::icc_reader();
      // The answer counts only if a powered card is still in the reader and the same application
      // is still current. Otherwise the caller gives up with a card error.
      return r.cur_card != nullptr && r.cur_card->power_on != 0 && r.cur_app == &app;
    }
    default:
      // A policy with no case of its own declines.
      verdict = ICC_DECLINE;
      return true;
  }
}

std::uint8_t gac_of(icc_verdict verdict) {
  switch (verdict) {
    case ICC_OFFLINE:
      return kGacTc;
    case ICC_ONLINE:
      return kGacArqc;
    default:
      return kGacAac;
  }
}

}  // namespace

// Runs in one call or in two, as action_analysis_step says. Step 1 decides and stops, step 2
// produces the cryptogram from that decision, and any other value does both at once.
std::int16_t amgEmvActionAnalysis(const std::uint8_t* DOL, const std::uint8_t* TLVtoEMV,
                                  std::uint16_t Size_TLVtoAppli, std::uint8_t* TLVtoAppli,
                                  std::uint16_t Size_DObjListEMV, std::uint8_t* DObjListEMV) {
  const bool args = DOL != nullptr && TLVtoEMV != nullptr && TLVtoAppli != nullptr && DObjListEMV != nullptr &&
                    Size_TLVtoAppli >= 2 && Size_DObjListEMV >= kRequestNothing.size();
  if (const std::int16_t rc = zuk::sim::emv_step_check(args, zuk::sim::kEmvValidated, zuk::sim::kEmvClosed); rc != 0)
    return rc;
  icc_app& app = emv_app();
  // The caller's objects are read in before the verdict is formed, and an error here ends the call
  // with the state unchanged.
  if (const std::int16_t rc = zuk::sim::read_tlvs(app, zuk::sim::caller_buffer(TLVtoEMV), nullptr, emv_state());
      rc != 0)
    return rc;
  SetFullDebug();
  auto& txn = app.txn;
  const std::span<std::uint8_t> out{TLVtoAppli, Size_TLVtoAppli};
  if (txn.action_analysis_step == 2) {
    // The second call needs the decision of the first, because it takes generate_ac_control as it
    // was left and does not ask the policy again.
    if (emv_state() != zuk::sim::kEmvDecided) return AMG_MANDATORY_FUNCTION_NOT_PERFORMED;
  } else {
    if (emv_state() >= zuk::sim::kEmvDecided) return AMG_FUNCTION_ALREADY_PERFORMED;
    zuk::sim::item_set_bits(app.tsi, 0, kTsiRiskManagement);
    icc_verdict verdict = ICC_DECLINE;
    if (!policy_verdict(app, verdict)) return AMG_ERR_CARD_PROCESSING;
    // The policy's verdict is only a proposal: what process_tvr returns replaces it and selects
    // the cryptogram.
    verdict = zuk::sim::process_tvr(app, verdict, false);
    txn.generate_ac_control = gac_of(verdict);
    if (txn.action_analysis_step == 1) {
      // Decided; the cryptogram waits for the terminal's second call.
      const std::int16_t rc = zuk::sim::fill_tags(app, zuk::sim::caller_buffer(DOL), out, false);
      write_request(DObjListEMV, txn.generate_ac_control);
      // The state moves on even when filling the caller's tags failed, so repeating step 1 then
      // gives AMG_FUNCTION_ALREADY_PERFORMED.
      emv_set_state(zuk::sim::kEmvDecided);
      return rc;
    }
  }
  const std::uint8_t gac = txn.generate_ac_control;
  emv_set_state(state_of(gac));
  // The cryptogram type is stored before generate_ac runs, and the tags are filled last so that
  // the caller gets the values as they stand after both. An application without room for the item
  // is passed over.
  if (const auto cid = zuk::sim::item_bytes(app.cid); !cid.empty()) cid[0] = gac;
  zuk::sim::generate_ac(app);
  const std::int16_t rc = zuk::sim::fill_tags(app, zuk::sim::caller_buffer(DOL), out, false);
  write_request(DObjListEMV, gac);
  return rc;
}
