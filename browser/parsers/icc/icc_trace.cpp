/*
 * Splits a recorded card dialogue into commands and responses and derives lists, flags and a
 * counter from them. Each public reader parses the trace anew, so none depends on another having
 * run; results leave as return values and as additions to two list variables. The selection reader
 * stores the APDUs first, then works out the flags, and gives up at the first failed write. The
 * pairs are views into the trace, whose bytes must stay in place meanwhile.
 */
#include "browser/parsers/icc/icc_trace.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "browser/parsers/icc/icc_error_codes.h"
#include "browser/parsers/icc/icc_string_list.h"
#include "browser/parsers/icc/icc_tlv.h"

namespace {

constexpr uint8_t kCommand = 0x80;
constexpr uint8_t kResponse = 0x40;
constexpr std::string_view kPse = "1PAY.SYS.DDF01";

// One command with the response that follows it (absent when none did).
struct exchange {
  std::span<const uint8_t> cmd;
  std::span<const uint8_t> rsp;
  bool answered = false;
};

// A response joins the command directly before it. A command followed by another command stays
// unanswered, and a response with no open command is kept with an empty one.
std::vector<exchange> exchanges_of(std::span<const uint8_t> trace) {
  std::vector<exchange> out;
  std::size_t at = 0;
  bool open_cmd = false;
  // The subtraction cannot wrap: `at` advances only after the record is known to fit.
  while (trace.size() - at >= 3) {
    const uint8_t kind = trace[at];
    if (kind != kCommand && kind != kResponse) break;
    const std::size_t len = static_cast<std::size_t>(trace[at + 1] << 8 | trace[at + 2]);
    if (trace.size() - at - 3 < len) break;
    const auto body = trace.subspan(at + 3, len);
    at += 3 + len;
    if (kind == kCommand) {
      out.push_back({body, {}, false});
      open_cmd = true;
    } else if (open_cmd) {
      out.back().rsp = body;
      out.back().answered = true;
      open_cmd = false;
    } else {
      out.push_back({{}, body, true});
    }
  }
  return out;
}

bool header_is(std::span<const uint8_t> cmd, std::array<uint8_t, 4> header) {
  return cmd.size() >= 4 && std::equal(header.begin(), header.end(), cmd.begin());
}

uint16_t status_of(std::span<const uint8_t> rsp) {
  // 0 equals none of the status words tested here, so a short answer simply matches nothing.
  if (rsp.size() < 2) return 0;
  return static_cast<uint16_t>(rsp[rsp.size() - 2] << 8 | rsp[rsp.size() - 1]);
}

// The name of a SELECT by name (P2 0 or 2), or nullopt.
std::optional<std::span<const uint8_t>> selected_name(std::span<const uint8_t> cmd) {
  if (cmd.size() < 5 || cmd[0] != 0x00 || cmd[1] != 0xA4 || cmd[2] != 0x04 || (cmd[3] != 0x00 && cmd[3] != 0x02))
    return std::nullopt;
  // A command cut short in the trace yields a shorter name instead of a read past its end.
  const std::size_t lc = std::min<std::size_t>(cmd[4], cmd.size() - 5);
  return cmd.subspan(5, lc);
}

bool is_pse(std::span<const uint8_t> name) {
  return name.size() == kPse.size() && std::equal(name.begin(), name.end(), kPse.begin());
}

// Lists the DF names of applications answered 6283: TRACE_APP_BLOCKED when
// any was, or ICC_ERR_VARLIB.
int store_blocked_apps(const std::vector<exchange>& list) {
  int flags = 0;
  for (const exchange& e : list) {
    const auto name = selected_name(e.cmd);
    // Names are passed over by length, so any 14-byte name is skipped, not just the directory's.
    // The status match also proves the two bytes that are cut off below.
    if (!name || !e.answered || name->size() == kPse.size() || status_of(e.rsp) != 0x6283) continue;
    // Set before the name is looked for, so the flag is raised even when nothing can be listed.
    flags |= TRACE_APP_BLOCKED;
    const auto data = e.rsp.first(e.rsp.size() - 2);
    const int len = static_cast<int>(data.size());
    const uint8_t* df = FindDataObject(0x84, data.data(), len);
    if (df == nullptr || FindDataObject(0x88, data.data(), len) != nullptr) continue;
    // The name may lie inside a template, so what is left is counted from `df` to the end of the
    // data.
    const auto obj = tlv_read({df, static_cast<std::size_t>(data.data() + len - df)});
    if (!obj) continue;
    // Without the unique bit, a name answered 6283 twice is listed twice.
    if (AddHexaToStringList("card.emv.blocked_app_list", df + obj->value_at(), static_cast<int>(obj->value_len), 0) != 0)
      return ICC_ERR_VARLIB;
  }
  return flags;
}

}  // namespace

int parse_debug_buffer_for_apdu_storage(std::span<const uint8_t> trace) {
  int responses = 0;
  for (const exchange& e : exchanges_of(trace)) {
    if (!e.answered) continue;
    // Counted before the size check, so the result includes responses that are not stored.
    ++responses;
    if (e.cmd.size() < 4 || e.rsp.size() < 2) continue;
    // A command starting 00 A4 04 00 and answered 90 00 is stored as 00A404009000.
    std::array<uint8_t, 6> apdu{e.cmd[0], e.cmd[1], e.cmd[2], e.cmd[3], e.rsp[e.rsp.size() - 2], e.rsp.back()};
    if (AddHexaToStringList("card.emv.apdu_list", apdu.data(), static_cast<int>(apdu.size()), STRING_LIST_UNIQUE) != 0)
      return ICC_ERR_VARLIB;
  }
  return responses;
}

int selection_debug_buffer_parse(std::span<const uint8_t> trace) {
  if (const int rc = parse_debug_buffer_for_apdu_storage(trace); rc < 0) return rc;
  const auto list = exchanges_of(trace);
  int flags = 0;
  int app_selects = 0;
  bool app_blocked_card = false;
  for (const exchange& e : list) {
    const auto name = selected_name(e.cmd);
    if (!name) continue;
    const bool answered_6a81 = e.answered && status_of(e.rsp) == 0x6A81;
    if (is_pse(*name)) {
      if (answered_6a81) flags |= TRACE_CARD_BLOCKED;
    } else if (name->size() != kPse.size()) {
      ++app_selects;
      app_blocked_card = app_blocked_card || answered_6a81;
    }
  }
  // One application's 6A81 stands for the card only if no other application SELECT was traced. The
  // count is of commands, so selecting the same name twice makes 2 and leaves the flag clear.
  if (app_blocked_card && app_selects == 1) flags |= TRACE_CARD_BLOCKED;
  const int blocked = store_blocked_apps(list);
  if (blocked < 0) return blocked;
  return flags | blocked;
}

int parse_debug_buffer_for_blocked_app_storage(std::span<const uint8_t> trace) {
  return store_blocked_apps(exchanges_of(trace));
}

int parse_debug_buffer_for_pin_try_counter(std::span<const uint8_t> trace) {
  // Later matches overwrite earlier ones, so the last one wins; a VERIFY with another status
  // changes nothing.
  int counter = -1;
  for (const exchange& e : exchanges_of(trace)) {
    if (!e.answered) continue;
    if (header_is(e.cmd, {0x00, 0x20, 0x00, 0x80}) || header_is(e.cmd, {0x00, 0x20, 0x00, 0x88})) {
      // The low four bits carry the count: 63 C2 gives 2.
      if (e.rsp.size() >= 2 && e.rsp[e.rsp.size() - 2] == 0x63 && (e.rsp.back() & 0xF0) == 0xC0)
        counter = e.rsp.back() & 0x0F;
    } else if (header_is(e.cmd, {0x80, 0xCA, 0x9F, 0x17})) {
      if (e.rsp.size() == 6 && e.rsp[0] == 0x9F && e.rsp[1] == 0x17 && e.rsp[2] == 0x01 && e.rsp[4] == 0x90 &&
          e.rsp[5] == 0x00)
        counter = e.rsp[3];
    }
  }
  return counter;
}
