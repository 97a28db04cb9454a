/*
 * Copies messages between this layer's record and the platform's, checking the length before each
 * copy and mapping the platform's results to the transport's codes. The installed check and the
 * request with reply do no exchange and return 0.
 */
#include "platforms/terminal/inter_app/inter_app.h"

#include <algorithm>

#include "platforms/simulator/simulation/api/amg.h"

namespace {

// Keeps a message of the allowed length within the platform's record, which AppSend relies on when
// it copies.
static_assert(APP_MESSAGE_MAX <= AMG_MSG_SIZE);

}  // namespace

namespace zuk::terminal {

int interapp_rc_converter(int platform_rc) {
  switch (platform_rc) {
    case 0:
      return 0;
    case AMG_ERR_UNKNOWN_APPLICATION:
      return APP_ERR_UNKNOWN_APP;
    case AMG_ERR_REC_TIMEOUT:
      return APP_ERR_TIMEOUT;
    case AMG_ERR_REC_NOMSG:
      return APP_ERR_NO_MESSAGE;
    default:
      return APP_ERR_FAILED;
  }
}

}  // namespace zuk::terminal

int AppSend(const char* destAppName, const app_message* msg) {
  if (msg == nullptr || msg->length > APP_MESSAGE_MAX) return APP_ERR_FAILED;
  amgMsg_t out{};
  out.msgLength = msg->length;
  std::copy_n(msg->msg, msg->length, out.msg);
  return zuk::terminal::interapp_rc_converter(amgSend(destAppName, &out));
}

int AppReceive(std::uint32_t timeOut, app_message* msg) {
  if (msg == nullptr) return APP_ERR_FAILED;
  amgMsg_t in{};
  // The platform reads all ones as its endless wait.
  const int rc = amgReceive(static_cast<std::int32_t>(timeOut), &in);
  if (rc != 0) return zuk::terminal::interapp_rc_converter(rc);
  // The message has already been taken from the queue, so it is lost here; `msg` is left
  // untouched.
  if (in.msgLength > APP_MESSAGE_MAX) return APP_ERR_FAILED;
  msg->length = in.msgLength;
  std::copy_n(in.msg, in.msgLength, msg->msg);
  return 0;
}

int AppCheck(const char*) { return 0; }

int AppSendReceive(char*, uint32_t, app_inout_buffs* buffs) {
  // Clears any size from an earlier exchange, so the caller sees an empty reply.
  if (buffs != nullptr) buffs->size_out = 0;
  return 0;
}
