// The magnetic-stripe parser "mag": its commands, and the swipe turned into
// the card variables.
#include <cstring>
#include <string_view>

#include "browser/parsers/builtin_parsers.h"
#include "browser/parsers/card_vars.h"
#include "browser/parsers/card_verdict.h"
#include "browser/parsers/mag/mag_card_tables.h"
#include "browser/parsers/mag/mag_errors.h"
#include "browser/parsers/mag/mag_iin.h"
#include "browser/parsers/mag/mag_risk.h"
#include "browser/parsers/mag/mag_rsk.h"
#include "browser/parsers/mag/mag_vars.h"
#include "peripherals/audio/audio.h"
#include "utils/common/errors.h"
#include "utils/common/module_state.h"

namespace {

// Filled by a swipe and shared with the risk step through mag_last_card, so it must last from one
// command to the next.
mag_card swiped_card;
const zuk::StateReset reset_mag_card{"mag_card", [] { swiped_card = mag_card{}; }};

int bad_data(int code) {
  (void)card_var_text("err.baddata_reason", cvbr_strerror(code));
  return MAG_ERR_BADDATA;
}

// Configuration arrived: the tables are new.
int exec_mag_init(int, uint32_t*) {
  mag_card_tables_forget();
  return mag_rsk_init();
}

int exec_mag_reset(int, uint32_t*) {
  mag_card_tables_forget();
  return mag_rsk_reset();
}

int exec_mag_risk_mgmt(int, uint32_t*) {
  // The risk step returns either a verdict or an error code, and both go on through the same call.
  return card_set_verdict(mag_risk_verdict());
}

// Everything of the previous card goes first: variables, the kept card and its tables. The card
// reader is asked for only when all of that has succeeded, so a failure leaves the mask without
// it.
int exec_mag_read_data(int timeout, uint32_t* mask) {
  if (const int rc = exec_parser_clean(timeout, mask); rc != 0) return rc;
  swiped_card = mag_card{};
  mag_card_tables_forget();
  if (const int rc = mag_write_card(swiped_card, true); rc != 0) return rc;
  if (const int rc = card_var_int("cvbr.econn", 0); rc < 0) return rc;
  *mask |= ASYNC_MAGCARD;
  return 0;
}

// Neither cleans nor empties the kept card: the auxiliary read must leave the main card as it is.
int exec_mag_read_data_aux(int, uint32_t* mask) {
  *mask |= ASYNC_MAGCARD;
  return 0;
}

// The tables read here serve the card's risk step too.
int check_with_tables(const std::string& pan, mag_card& card, ttl_row& layout) {
  // Opened without the risk verdicts, which mag_risk_verdict has added when it asks for the same
  // tables.
  auto tables = mag_card_tables(false);
  if (!tables) return tables.error();
  const int rc = mag_iin_check(pan, **tables, card, layout);
  // After a real error the tables are marked unread, so the next use opens them afresh. Kept codes
  // leave them in place.
  if (rc != 0 && !mag_iin_kept(rc)) mag_card_tables_forget();
  return rc;
}

// A swipe announced: the card is taken as swiped and the sound played.
int swiped() {
  if (const int rc = card_var_int("card.input_type", 1); rc < 0) return rc;
  audio_sound(CARD_SWIPE);
  return 0;
}

int exec_mag_read_data_res(async_res* res) {
  if (res == nullptr || res->type != ASYNC_RES_MAGCARD) return 0;
  if (const int rc = swiped(); rc != 0) return rc;
  const char* tracks[ASYNC_MAX_MAG_TRACKS];
  // All the tracks are looked at before one is stored, so a null track leaves no track variable
  // written by this result.
  for (int i = 0; i < ASYNC_MAX_MAG_TRACKS; ++i) {
    tracks[i] = res->data.mag_tracks[i].track;
    if (tracks[i] == nullptr) return bad_data(MAG_ERR_NO_TRACKS);
  }
  constexpr const char* kTrackVars[] = {"card.mag.iso1_track", "card.mag.iso2_track", "card.mag.iso3_track"};
  for (int i = 0; i < ASYNC_MAX_MAG_TRACKS; ++i)
    if (const int rc = card_var_text(kTrackVars[i], tracks[i]); rc < 0) return rc;
  // Track 3 is stored above but not parsed. The IIN check is passed in as a function, which keeps
  // the parsing free of the tables.
  const int rc = mag_fill_card(tracks[ASYNC_ISO_TRACK_1], tracks[ASYNC_ISO_TRACK_2], check_with_tables, swiped_card);
  // A blocked or expired range still has its card written: "risk_mgmt"
  // rejects it with its reason.
  if (rc != 0 && !mag_iin_kept(rc)) return bad_data(rc);
  // A kept code is not returned here; the risk step runs the IIN check again and finds it.
  return mag_write_card(swiped_card, true);
}

// Stores track 2 as text only, with no parsing, and an empty track counts as missing.
int exec_mag_read_data_res_aux(async_res* res) {
  if (res == nullptr || res->type != ASYNC_RES_MAGCARD) return 0;
  if (const int rc = swiped(); rc != 0) return rc;
  const char* track2 = res->data.mag_tracks[ASYNC_ISO_TRACK_2].track;
  if (track2 == nullptr || *track2 == '\0') return bad_data(MAG_ERR_NO_TRACKS);
  const int rc = card_var_text("card.mag.aux.iso2", track2);
  // Only negative results are errors; others become 0.
  return rc < 0 ? rc : 0;
}

card_parser_cmd mag_cmds[] = {
    {"init", exec_mag_init, nullptr, 0, {}},
    {"reset", exec_mag_reset, nullptr, 0, {}},
    {"clean", exec_parser_clean, nullptr, 1, {}},
    {"risk_mgmt", exec_mag_risk_mgmt, nullptr, 0, {}},
    {"read_data", exec_mag_read_data, exec_mag_read_data_res, 0, {}},
    {"read_aux", exec_mag_read_data_aux, exec_mag_read_data_res_aux, 0, {}},
};

card_parser_cmd* mag_getcmd(const char* command) {
  if (command == nullptr) return nullptr;
  for (card_parser_cmd& c : mag_cmds)
    if (std::strcmp(c.command, command) == 0) return &c;
  return nullptr;
}

}  // namespace

// Gives out the card itself, not a copy: for a keyed-in card the risk step overwrites it.
mag_card& mag_last_card() {
  return swiped_card;
}

const card_parser mag_card_parser{"mag", mag_getcmd};
