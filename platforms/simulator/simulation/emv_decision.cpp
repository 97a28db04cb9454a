/*
 * Turns the verification results into a verdict and writes the cryptogram that carries it.
 * process_tvr tests the TVR against the denial codes first, then, for a verdict still offline,
 * against the online or the default codes. generate_ac overwrites the application's items in place
 * and reads cid to choose the kind, so cid must be set before the call.
 */
#include "platforms/simulator/simulation/emv_decision.h"

#include <algorithm>

#include "platforms/simulator/simulation/emv_kernel_state.h"
#include "platforms/simulator/simulation/emv_trace.h"
#include "platforms/simulator/simulation/icc_cards.h"

namespace {

// Some bit set both in the TVR and in the terminal's or the issuer's code.
bool codes_match(const icc_app& app, const std::array<std::uint8_t, 5>& tac, const tlv* iac) {
  const tlv* tvr = app.tvr;
  if (tvr == nullptr) return false;
  for (std::size_t i = 0; i < tac.size() && i < tvr->length; ++i) {
    std::uint8_t code = tac[i];
    // The issuer's bits add to the terminal's: tac 0x40 and iac 0x08 give 0x48, which a TVR byte
    // of 0x08 matches. Without an issuer code the terminal's decides alone.
    if (iac != nullptr && i < iac->length) code |= iac->value[i];
    if ((tvr->value[i] & code) != 0) return true;
  }
  return false;
}

}  // namespace

namespace zuk::sim {

icc_verdict process_tvr(const icc_app& app, icc_verdict verdict, bool econn) {
  if (verdict != ICC_DECLINE && codes_match(app, app.txn.tac_denial, app.iac_denial)) return ICC_DECLINE;
  // Past the denial codes, a verdict of online or decline stands; the other codes can change an
  // offline one and nothing else.
  if (verdict != ICC_OFFLINE) return verdict;
  if (!econn && codes_match(app, app.txn.tac_online, app.iac_online)) return ICC_ONLINE;
  if (econn && codes_match(app, app.txn.tac_default, app.iac_default)) return ICC_DECLINE;
  return verdict;
}

void generate_ac(icc_app& app) {
  const auto un = item_bytes(app.un);
  if (!un.empty() && std::all_of(un.begin(), un.end(), [](std::uint8_t b) { return b == 0; })) {
    // Drawn once per transaction, and never 0, which means "not drawn yet".
    std::uint32_t n = 0;
    while (n == 0) n = emv_random();
    // Filled from the last byte, big-endian: n = 0x01020304 in four bytes gives 01 02 03 04. A
    // longer item gets leading zeros, which also avoids a shift beyond the width of n.
    for (std::size_t i = 0; i < un.size(); ++i)
      un[un.size() - 1 - i] = static_cast<std::uint8_t>(i < sizeof n ? n >> (8 * i) : 0);
  }
  for (std::uint8_t& b : item_bytes(app.ac)) b = static_cast<std::uint8_t>(emv_random());
  const auto cid = item_bytes(app.cid);
  if (!cid.empty() && cid[0] == kCidTc) {
    for (std::uint8_t& b : item_bytes(app.td)) b = 0;
    if (const auto td = item_bytes(app.td); !td.empty()) td.back() = 1;
  }
  AddApdu(kApduGenerateAc, 0x90, 0x00);
}

}  // namespace zuk::sim
