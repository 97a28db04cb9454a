/*
 * Answers questions about the browser, such as its idle key and service list, clears its key on
 * removal, and starts runs for EMV steps and messages. Every entry point returns 0 at once while
 * Do_Not_Restart_The_Browser is 1. The two that start a run share run_built_message, which packs
 * their parameters into an inbound message and passes it to CvbrRun. The only state kept here
 * between calls is the answer about the embedded service.
 */
#include "browser/cvbr/engine/cvbr_tm_entries.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "browser/cvbr/engine/calls.h"
#include "browser/parsers/card_parsers.h"
#include "browser/cvbr/engine/cvbr_ctx.h"
#include "browser/cvbr/engine/cvbr_errors.h"
#include "browser/cvbr/engine/cvbr_main.h"
#include "browser/cvbr/engine/cvbr_seams.h"
#include "browser/cvbr/engine/cvbr_vars.h"
#include "browser/http/http_post.h"
#include "browser/http/http_client.h"
#include "browser/http/http_init.h"
#include "browser/rnm/rnm.h"
#include "browser/services/manager/service_manager.h"
#include "browser/services/services.h"
#include "peripherals/keypad/keypad.h"
#include "platforms/terminal/crypto/crypto.h"
#include "utils/common/common_globals.h"
#include "utils/common/module_state.h"
#include "utils/cvmsg/iomsg311.h"

namespace {

// Bounds the walk in CvbrServices. With the two fixed entries added at the end, a caller's list
// needs room for 62 + 2 = 64 entries, as the function is not told its size.
constexpr int kServicesWalked = 62;
// One allocation of 4096 bytes serves both directions: the message in the first half, the reply in
// the second.
constexpr int kExchangeHalf = 2048;

struct tm_state {
  // -1 means not asked yet; 0 and 1 are real answers, which is why the reader tests for >= 0.
  int no_embedded = -1;  // the pipeline's answer, once asked with a flag
  void reset() { *this = tm_state{}; }
};

tm_state& tm_glob() {
  static tm_state s;
  return s;
}

const zuk::StateReset reset_tm_entries{"cvbr_tm_entries", [] { tm_glob().reset(); }};

// strncpy writes no terminator when the text fills the field, so the last byte is set by hand.
// Longer names and addresses are cut.
void fill(cvbr_service_entry& e, const char* name, const char* uri, int idle) {
  std::strncpy(e.name, name, sizeof e.name - 1);
  e.name[sizeof e.name - 1] = '\0';
  std::strncpy(e.uri, uri, sizeof e.uri - 1);
  e.uri[sizeof e.uri - 1] = '\0';
  e.idle = idle;
}

// Runs the browser on an inbound message built for the current service's
// address plus `suffix`, with the parameters given as {id, value} pairs.
int run_built_message(const char* suffix, std::initializer_list<std::pair<const char*, std::string>> params) {
  const char* service = ServiceGetCurrent();
  // Without a current service, or without its entry, the target is the bare suffix, such as
  // "#emv.step".
  service_info* info = service != nullptr ? ServiceInfo(service) : nullptr;
  const std::string target = (info != nullptr ? info->uri : std::string()) + suffix;
  // An address over the limit is refused and recorded rather than cut, since a cut would lose the
  // end of the suffix that selects the action.
  if (target.size() > CVBR_URI_MAX) {
    cvbr_exception(CVBR_ERR_PAGE_OPEN, __LINE__);
    return CVBR_ERR_PAGE_OPEN;
  }
  app_inout_buffs io;
  // The buffer is owned here and must live until CvbrRun returns, because both halves are passed
  // to it as plain pointers.
  std::unique_ptr<char[]> buff(new (std::nothrow) char[2 * kExchangeHalf]);
  if (!buff) return CVBR_ERR_MEMORY;
  io.buff = buff.get();
  io.size_out = kExchangeHalf;

  std::string tgt = target;
  std::string src = "RORARIZO";
  std::string pw = "tobrelsa";
  iomsg_header hdr{};
  hdr.tgt = {tgt.data(), static_cast<int32_t>(tgt.size())};
  hdr.src = {src.data(), static_cast<int32_t>(src.size())};
  hdr.psswd_hash = {pw.data(), static_cast<int32_t>(pw.size())};
  hdr.disp_ctrl = 0;
  hdr.rnd = 0xFABCDE12;
  int used = iomsg_create_inp_header(&hdr, io.buff, kExchangeHalf);
  if (used < 0) {
    cvbr_exception_reason(CVBR_ERR_PAGE_OPEN, used, __LINE__);
    return CVBR_ERR_PAGE_OPEN;
  }
  for (const auto& [id, value] : params) {
    // Each parameter goes right after what is already written, within the room left: with 100
    // bytes used, 1948 remain. A parameter that cannot be added abandons the whole message, so no
    // run starts with a partial one.
    const int n = iomsg_add_param(io.buff, id, value.c_str(), io.buff + used, kExchangeHalf - used);
    if (n < 0) {
      cvbr_exception_reason(CVBR_ERR_PAGE_OPEN, n, __LINE__);
      return CVBR_ERR_PAGE_OPEN;
    }
    used += n;
  }
  io.size_in = static_cast<uint32_t>(used);
  return CvbrRun(CVBR_STARTUP_URI, io.buff, used, io.buff + kExchangeHalf, kExchangeHalf);
}

}  // namespace

int CvbrIdleHotkey() {
  if (Do_Not_Restart_The_Browser == 1 || !cvbr_context.poweron_init) return 0;
  auto name = cvbr_var_text(system_scope, "cvbr.idle_hotkey");
  if (!name || name->empty()) return 0;
  const int key = key_desc2scancode(name->c_str());
  // 0 means that there is no hotkey, so a name the keypad does not know gives the same answer as
  // an unset variable.
  return key < 0 ? 0 : key;
}

// Returns the number of entries written, or a negative code when not even a first service is
// found.
int CvbrServices(cvbr_service_entry* list) {
  if (Do_Not_Restart_The_Browser == 1) return 0;
  if (list == nullptr) return 0;
  int n = 0;
  int walked = 0;
  service_info* s = ServiceInfo(SRV_INFO_FIRST);
  if (s == nullptr) return CVBR_ERR_SERVICE;
  for (; s != nullptr && walked < kServicesWalked; s = ServiceInfo(SRV_INFO_NEXT), ++walked) {
    // Skipped services still count towards the 62 walked, because the loop header advances the
    // counter.
    if (s->state != SRV_ST_ENABLED || s->name == "SYSTEM") continue;
    fill(list[n++], s->name.c_str(), s->uri.c_str(), 0);
  }
  fill(list[n++], "Moravik", CVBR_EMBEDDED_URI, 0);
  // The start-up entry is the only one marked idle.
  fill(list[n++], "Mrvik.Sartup", CVBR_STARTUP_URI, 1);
  return n;
}

// With a flag the first answer is kept and given again on later calls. Without one the question is
// asked anew, and the kept answer is neither used nor changed.
int CvbrNoEmbedded(int flag) {
  if (Do_Not_Restart_The_Browser == 1) return 0;
  if (flag != 0 && tm_glob().no_embedded >= 0) return tm_glob().no_embedded;
  const int answer = http_check_embedded() != 0 ? 1 : 0;
  if (flag != 0) tm_glob().no_embedded = answer;
  return answer;
}

int CvbrRemove() {
  if (Do_Not_Restart_The_Browser == 1) return 0;
  // Removal is refused while offline storage is not empty, before any key is touched.
  if (offline_storage_size != 0) return -1;
  auto sarea = cvbr_var_int(system_scope, "cvbr.sarea_id");
  auto us = cvbr_var_int(system_scope, "cvbr.us_number");
  auto bank = cvbr_var_int(system_scope, "cvbr.bank_id");
  // The key is addressed by all three numbers, so one that is unreadable or 0 skips the key
  // removal, and the answer is still 0.
  if (sarea && us && bank && *sarea != 0 && *us != 0 && *bank != 0 && cvbr_seams().is_secured() != 0) {
    const crypto_key_info key{static_cast<uint32_t>(*sarea), static_cast<uint16_t>(*us),
                              static_cast<uint32_t>(*bank)};
    // Without a secure area there is no key to remove: always 0. The
    // browser is removed either way.
    (void)CryptoRemove(&key);
  }
  return 0;
}

int CvbrDoEMVStep(int step) {
  if (Do_Not_Restart_The_Browser == 1) return 0;
  auto label = cvbr_var_text(system_scope, "card.emv.app_list");
  // An unreadable application list does not stop the step: the label is then sent as empty text.
  return run_built_message(
      "#emv.step", {{"step", std::to_string(step)}, {"selected_app_label", label ? *label : std::string()}});
}

int CvbrGetAIDList(void* table, int count) {
  if (Do_Not_Restart_The_Browser == 1) return 0;
  return icc_getListOfAID(table, count);
}

int CvbrDisplayMessage(const char* message) {
  if (Do_Not_Restart_The_Browser == 1) return 0;
  // A null message is sent as empty text, because a std::string cannot be built from a null
  // pointer.
  return run_built_message("#emv.display_message", {{"display_message", message != nullptr ? message : ""}});
}
