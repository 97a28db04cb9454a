#include "browser/parsers/icc/icc_pan_check.h"

#include <algorithm>
#include <string>

#include "browser/parsers/icc/icc_hex.h"
#include "browser/parsers/icc/icc_parser_obj.h"
#include "browser/parsers/icc/icc_selection.h"
#include "utils/common/common_globals.h"
#include "utils/common/pan_mask.h"
#include "utils/common/sep_list.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/varlib_access.h"

namespace {

bool aid_listed() {
  const amgElementAidCandidate_t* c = selected_candidate();
  if (c == nullptr) return false;
  const std::string aid = hex_text({c->aidName, std::min<std::size_t>(c->aidLength, sizeof c->aidName)});
  const auto list = VarlibReadString(system_scope, "card.emv.terminal.pan_check_aid_list");
  return list && sep_list_find(*list, aid) >= 0;
}

}  // namespace

int PANConsistencyChecking() {
  TRACE(ICC_EMV_PARSER, "Enter PAN checking");
  if (g_icc_parser == nullptr) return 0;
  if (!aid_listed()) {
    TRACE(ICC_EMV_PARSER, "PAN checking NOT to be performed");
    return 0;
  }
  TRACE(ICC_EMV_PARSER, "PAN checking to be performed");
  const used_tags_from_icc& u = g_icc_parser->used_tags;
  if (u.Track2.present == 0) return 0;
  std::string pan;
  if (u.Pan.present != 0) pan = hex_text({u.Pan.value, std::min<std::size_t>(u.Pan.length, sizeof u.Pan.value)});
  pan = pan.substr(0, pan.find('F'));
  std::string track = hex_text({u.Track2.value, std::min<std::size_t>(u.Track2.length, sizeof u.Track2.value)});
  // The separator is looked for after the first digit, so a track starting
  // with D keeps it.
  track = track.substr(0, track.find('D', 1));
  // The numbers are compared whole; the trace, which stays on the disk
  // until the next run, shows them masked.
  TRACE(ICC_EMV_PARSER, "PAN: %s", pan_masked(pan).c_str());
  TRACE(ICC_EMV_PARSER, "TRK: %s", pan_masked(track).c_str());
  const bool same = pan == track;
  TRACE(ICC_EMV_PARSER, "PAN checking: %s", same ? "PAN and track 2 match" : "PAN and track 2 differ");
  return same ? 0 : 1;
}
