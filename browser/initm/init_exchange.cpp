// The messages of one initialisation attempt: the identity out, the password
// in, stored, and acknowledged.
#include <cstdint>
#include <string>
#include <vector>

#include "browser/initm/blank_init.h"
#include "browser/initm/initm_errors.h"
#include "browser/initm/initm_state.h"
#include "network/media/istp.h"
#include "utils/common/common_globals.h"
#include "utils/common/progress_bar.h"
#include "varlib/builtin_vars.h"
#include "varlib/varlib.h"
#include "varlib/varlib_access.h"

namespace {

// Texts this long or longer are never sent.
constexpr std::size_t kMaxText = 57;

// Stores the password and commits the system scope; undone on failure.
int store_password(const std::string& password) {
  if (VarlibWriteString(system_scope, "terminal.password", password.c_str()) >= 0) {
    VarlibUniqueIdReset();
    if (initm_commit(system_scope) >= 0) return 0;
  }
  (void)VarlibUndo(system_scope);  // back to what was committed; its own failure changes nothing more
  return INITM_ERR_SAVE;
}

}  // namespace

int do_send(std::string_view text) {
  if (text.size() >= kMaxText) return INITM_ERR_SEND;
  // The framing writes its header into the bytes before the text.
  std::vector<std::uint8_t> frame(ISTP_HEADER_SIZE + text.size());
  text.copy(reinterpret_cast<char*>(frame.data() + ISTP_HEADER_SIZE), text.size());
  return istp_send(frame.data() + ISTP_HEADER_SIZE, text.size()) == 0 ? 0 : INITM_ERR_SEND;
}

int init_data_receive() {
  progress_bar("cvbr.msg.config_updating");
  BufferHolder payload;
  if (istp_receive(&payload) != 0) return INITM_ERR_RECEIVE;
  const std::string password(payload.buffer.begin(), payload.buffer.end());
  // A terminal with an empty password could never log in; a 0 byte would
  // cut it short.
  if (password.empty() || password.find('\0') != std::string::npos) return INITM_ERR_RECEIVE;
  if (const int rc = store_password(password); rc != 0) return rc;
  return do_send("OK") == 0 ? 0 : INITM_ERR_CONFIRM;
}
