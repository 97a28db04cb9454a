// The "pam" parser: one command, "read_data", which hands page variables to
// another application and writes back the variables of its answer.
#include <cstring>
#include <string>

#include "browser/parsers/builtin_parsers.h"
#include "browser/parsers/pam/pam.h"
#include "browser/parsers/pam/pam_answers.h"
#include "browser/parsers/pam/pam_convert.h"
#include "peripherals/peripheral/peripheral.h"
#include "platforms/terminal/hmiopt/hmi_graphic.h"
#include "platforms/terminal/inter_app/inter_app.h"
#include "utils/common/errors.h"
#include "utils/common/sep_list.h"
#include "utils/tracelog/tracelog.h"
#include "varlib/varlib.h"
#include "varlib/varlib_access.h"

namespace {

// While the other application runs, it owns the peripherals and the display;
// they come back on every path.
class PeripheralsLent {
 public:
  PeripheralsLent() {
    HmiGraphicSetColorDepth(1);
    peripheral_close(1);
  }
  ~PeripheralsLent() {
    peripheral_init(1);
    HmiGraphicSetColorDepth(0);
  }
  PeripheralsLent(const PeripheralsLent&) = delete;
  PeripheralsLent& operator=(const PeripheralsLent&) = delete;
};

// The listed variables of a type the table knows, within the transport's
// limit: 0, -33703 when one cannot be read, -33710 when one does not fit.
int build_request(tml_scope* scope, std::string_view names, app_message& message) {
  const std::span<std::uint8_t> room(message.msg, APP_MESSAGE_MAX);
  varlist_writer writer;
  const int count = sep_list_size(names);
  for (int i = 0; i < count; ++i) {
    const std::string name(sep_list_item(names, static_cast<std::uint32_t>(i)));
    // Names the page did not declare are skipped, as are types no row takes.
    if (name.empty() || VarlibExists(scope, name.c_str(), 0) == 0) continue;
    const tml_variable_type type = VarlibGetType(scope, name.c_str());
    if (type >= pam::var_cnv_list.size()) continue;
    auto value = VarlibRead(scope, name.c_str());
    if (!value) return PAM_ERR_VAR_READ;
    if (pam::var_cnv_list[type].tml2oe(writer, room, name.c_str(), *value) < 0) return PAM_ERR_MESSAGE;
  }
  if (writer.last_offset() == 0) {
    // Nothing listed: the empty list, signed.
    std::memset(message.msg, 0, IOMSG_HEADER_SIZE);
    buffer_sign(std::span<std::uint8_t>(message.msg, IOMSG_HEADER_SIZE), 0);
    message.length = IOMSG_HEADER_SIZE;
  } else {
    message.length = writer.last_offset();
  }
  return 0;
}

int exchange_with_application(tml_scope* scope) {
  auto names = VarlibReadString(scope, "cvbr.3rdparty.var_list");
  if (!names) return PAM_ERR_VAR_READ;
  const std::string list(*names);
  auto app = VarlibReadString(scope, "cvbr.3rdparty.app_name");
  if (!app) return PAM_ERR_VAR_READ;
  const std::string app_name(*app);

  app_message message;
  if (const int rc = build_request(scope, list, message); rc != 0) return rc;
  TRACE(PAM, "Sending message to appl");
  if (AppSend(app_name.c_str(), &message) != 0) {
    TRACE(PAM, "Unable to send msg to appl");
    return PAM_ERR_TRANSPORT;
  }
  TRACE(PAM, "Sending done");

  TRACE(PAM, "Receivingg message from appl");
  if (AppReceive(APP_NO_TIMEOUT, &message) != 0) {
    TRACE(PAM, "Unable to receive msg from queue");
    return PAM_ERR_TRANSPORT;
  }
  const int rc = pam_store_answer(scope, std::span<const std::uint8_t>(message.msg, message.length));
  if (rc == PAM_ERR_TRANSPORT) TRACE(PAM, "Unable to parse incoming msg");
  if (rc == 0) TRACE(PAM, "Receiving done");
  return rc;
}

}  // namespace

int exec_pam_read_data(int, std::uint32_t*) {
  const PeripheralsLent lent;
  auto scope = VarlibGetScope(nullptr);
  const int rc = scope ? exchange_with_application(*scope) : PAM_ERR_SCOPE;
  if (rc != 0) tracelog_post(2, trace_module_list::PAM, "%s", cvbr_strerror(rc));
  return rc;
}

namespace {

card_parser_cmd pam_commands[] = {
    {"read_data", exec_pam_read_data, nullptr, 0, {}},
};

card_parser_cmd* pam_getcmd(const char* command) {
  if (command == nullptr) return nullptr;
  for (card_parser_cmd& cmd : pam_commands)
    if (std::strcmp(cmd.command, command) == 0) return &cmd;
  return nullptr;
}

}  // namespace

const card_parser pam_card_parser{"pam", pam_getcmd};
