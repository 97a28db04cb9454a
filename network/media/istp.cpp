// The framing's entry points over the connection.
#include "network/media/istp.h"

#include <cstring>

#include "browser/cvbr/idle_state.h"
#include "network/media/net_connection.h"
#include "utils/common/errors.h"
#include "utils/common/progress_bar.h"
#include "utils/tracelog/tracelog.h"

namespace {

int istp_fail(int code) {
  tracelog_cv_post(2, trace_module_list::ISTP, "%s", cvbr_errlow(code));
  return code;
}

// Reads exactly `into.size()` bytes from the connection.
int recv_exact(std::span<std::uint8_t> into) {
  BufferHolder piece;
  piece.buffer.resize(into.size());
  // The connection's own error (STOP, the wait's time-out, ...) is kept as
  // the first one; the frame's reader knows only that reading failed.
  if (const int rc = net_recv_data(&piece); rc != 0) return istp_fail(rc);
  if (piece.size() != into.size()) return -1;
  if (!into.empty()) std::memcpy(into.data(), piece.buffer.data(), into.size());
  return 0;
}

}  // namespace

int istp_open(int service, const char* ip, int port) {
  CvbrExitIdleState();
  progress_bar("cvbr.msg.connecting");
  const int rc = net_connection_connected(service == 1 ? 1 : 0, ip, port);
  return rc != 0 ? istp_fail(rc) : 0;
}

int istp_send(std::uint8_t* data, std::size_t size) {
  CvbrExitIdleState();
  if (size > ISTP_MAX_PAYLOAD) return istp_fail(ISTP_ERR_TOO_LONG);
  // The frame goes out as one buffer of its own, so the caller's bytes
  // before the payload are never touched.
  BufferHolder frame;
  frame.buffer.resize(ISTP_HEADER_SIZE + size);
  istp_write_header(frame.bytes().first<ISTP_HEADER_SIZE>(), static_cast<std::uint32_t>(size));
  if (size != 0) std::memcpy(frame.buffer.data() + ISTP_HEADER_SIZE, data, size);
  const int rc = net_send_data(&frame);
  return rc != 0 ? istp_fail(rc) : 0;
}

int istp_receive(BufferHolder* payload) {
  CvbrExitIdleState();
  if (payload == nullptr) return istp_fail(ISTP_ERR_MEMORY);
  const int rc = istp_read_frame(recv_exact, *payload);
  return rc != 0 ? istp_fail(rc) : 0;
}

int istp_close(int strict) {
  net_connection_down(strict);
  return 0;
}
