// Bringing the link up and down step by step through the communication
// layer, which calls back here for each step.
#include "platforms/terminal/network/gcl_connection.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/terminal/network/net_media_tables.h"
#include "utils/common/errors.h"
#include "utils/common/module_state.h"
#include "utils/common/pw_error_codes.h"
#include "utils/tracelog/tracelog.h"

// The one manager returned here holds the state that everything below shares: g_new_state has the
// steps wanted, g_state the steps reached plus the error and progress marks. gcl_connection_do
// loads the media's configuration, installs the callbacks if something changed, works out the
// wanted steps and starts the layer. The callbacks then take the steps in turn: predial, dial,
// connect, login. gcl_finish_transition follows it, waiting while the progress mark is set and
// closing by force if the wait fails.
GclManager& gcl_manager() {
  static GclManager manager;
  return manager;
}

namespace {

const zuk::StateReset reset_gcl_manager{"gcl_manager", [] { gcl_manager().reset(); }};

constexpr std::int16_t kGclErrLogin = -14861;
constexpr std::int16_t kGclErrConnect = -14891;
constexpr std::int16_t kGclErrResolve = -14898;
constexpr std::uint16_t kMsgRetriesSpent = 10;
constexpr std::uint8_t kNoLoginType = 255;

const char* state_name(int state) {
  constexpr std::array<const char*, 6> names = {"error", "down", "going up", "up", "connecting", "connected"};
  // The names start at state -1, so "error" is index 0 and "connected", state 4, is index 5. A
  // state outside the table also reads as "error".
  const int index = state + 1;
  return index >= 0 && index < static_cast<int>(names.size()) ? names[index] : names[0];
}

struct NamedMedia {
  const char* name;
  const gcl_channel_media* media;
};

// Names are in capitals because the lookup raises its key to capitals. NONE has to stay first: it
// is the fallback for an unknown type.
const std::array<NamedMedia, 4> g_gcl_conn_list = {{{"NONE", &g_gcl_none_media},
                                                    {"MODEM", &g_gcl_modem_media},
                                                    {"COM", &g_gcl_com_media},
                                                    {"SOCKET", &g_gcl_socket_media}}};

std::int16_t report_error(std::int16_t err) {
  // Kept here as well as in the layer: gcl_connection_do and gcl_connection_wait judge the outcome
  // by last_error.
  gcl_manager().last_error = err;
  gclSetError(err);
  return err;
}

bool going_down() { return (gcl_manager().g_new_state & GCL_GOING_DOWN) != 0; }

// The step is not to be taken now: going down, not wanted, or reached.
bool skip_step(std::uint16_t step) {
  const auto& m = gcl_manager();
  return going_down() || (m.g_new_state & step) == 0 || (m.g_state & step) != 0;
}

std::int16_t custom_predial(gclConfig_t* cfg) {
  if (skip_step(GCL_STEP_PREDIAL)) return 0;
  auto& m = gcl_manager();
  m.g_state |= GCL_PROGRESS;
  // A new line starts with a clean error mark. If the line is still up, the mark stays, and so
  // does the local address below.
  if ((m.g_state & GCL_STEP_LINE) == 0) m.g_state &= static_cast<std::uint16_t>(~GCL_ERROR);
  std::strcpy(m.g_cvgw_ip, "unknown");
  if ((m.g_state & GCL_STEP_LINE) == 0) std::strcpy(m.g_local_ip, "unknown");
  // The same connection type waits out the delay since the last hang-up: after one at tick 5000
  // with a delay of 100, a call at 5030 goes on at 5100. Another type starts at once.
  if (m.connectionType == cfg->connectionType && m.g_network_config.retry_delay != 0) {
    // Bounded by the configured delay: the ticks only grow.
    while (psyGetTicks() - m.last_disconnect_time < m.g_network_config.retry_delay) psyTimerWakeAfter(1);
  }
  m.connectionType = cfg->connectionType;
  const gclFunctionList_t* media = m.g_ssl_socket.media;
  // A media without this function has nothing to do, which counts as success.
  const std::int16_t rc = media != nullptr && media->predial != nullptr ? media->predial(cfg) : 0;
  if (rc != 0) {
    m.g_state |= GCL_ERROR;
    return report_error(rc);
  }
  // Marked after success only, so skip_step lets a failed predial run again on a retry.
  m.g_state |= GCL_STEP_PREDIAL;
  return 0;
}

std::int16_t custom_dial(gclConfig_t* cfg) {
  if (skip_step(GCL_STEP_LINE)) return 0;
  auto& m = gcl_manager();
  const gclFunctionList_t* media = m.g_ssl_socket.media;
  const std::int16_t rc = media != nullptr && media->dial != nullptr ? media->dial(cfg) : 0;
  if (rc != 0) {
    m.g_state |= GCL_ERROR;
    return report_error(rc);
  }
  m.g_state |= GCL_STEP_LINE;
  // The local address is asked for once the line is up.
  if (m.g_ssl_socket.get_ip != nullptr) ip2str(m.g_ssl_socket.get_ip(cfg), m.g_local_ip);
  return 0;
}

std::int16_t custom_connect(gclConfig_t*) {
  if (skip_step(GCL_STEP_TRANSPORT)) return 0;
  auto& m = gcl_manager();
  gcl_ssl_socket_obj& sock = m.g_ssl_socket;
  // Resolving comes first, since the transport opens with this same configuration and the resolved
  // address in it. A failure here has its own code, apart from a failed connect.
  if (gcl_media_ip_resolve(sock.config.ip.c_str(), &sock.config.resolved) != 0) {
    m.g_state |= GCL_ERROR;
    return report_error(kGclErrResolve);
  }
  ip2str(sock.config.resolved, m.g_cvgw_ip);
  key_wait_progress(sock.config.timeout);
  if (sock.transport == nullptr || sock.transport->ssl_open(&sock.config) != 0) {
    m.g_state |= GCL_ERROR;
    return report_error(kGclErrConnect);
  }
  // A non-null ssl_close also marks the session as open: hang-up and forced close go by it.
  sock.ssl_close = sock.transport->ssl_close;
  // The gateway expects the login digest as the first frame of a session.
  if (!sock.config.digest.buffer.empty()) {
    BufferHolder digest = sock.config.digest;
    if (sock.transport->ssl_send(&digest) < 0) {
      // The step has not been marked yet, so the session is closed on the spot. Clearing the
      // pointer keeps a later hang-up from closing it twice.
      sock.ssl_close(0);
      sock.ssl_close = nullptr;
      m.g_state |= GCL_ERROR;
      return report_error(kGclErrConnect);
    }
  }
  m.g_state |= GCL_STEP_TRANSPORT;
  return 0;
}

std::int16_t custom_login(gclConfig_t* cfg) {
  if (skip_step(GCL_STEP_LOGIN)) return 0;
  auto& m = gcl_manager();
  // Set before the media's login runs and taken back if that fails, so during the login the step
  // already counts as reached.
  m.g_state |= GCL_STEP_LOGIN;
  const gclFunctionList_t* media = m.g_ssl_socket.media;
  // Connection type 255 skips the media's login and counts as logged in.
  if (m.connectionType != kNoLoginType && media != nullptr && media->login != nullptr && media->login(cfg) != 0) {
    m.g_state |= GCL_ERROR;
    m.g_state &= static_cast<std::uint16_t>(~GCL_STEP_LOGIN);
    return report_error(kGclErrLogin);
  }
  // The login is the last step up; clearing the mark lets gcl_connection_wait return.
  m.g_state &= static_cast<std::uint16_t>(~GCL_PROGRESS);
  return 0;
}

std::int16_t custom_error(gclConfig_t* cfg) {
  auto& m = gcl_manager();
  ++m.attempts;
  // With 2 retries the first two failures go on to the handlers below; the third ends the progress
  // and posts the message. gcl_connection_do sets the count back to 0.
  if (m.attempts > cfg->retries) {
    m.g_state &= static_cast<std::uint16_t>(~GCL_PROGRESS);
    gclPostMessage(kMsgRetriesSpent);
    return 0;
  }
  constexpr std::uint16_t kLineSteps = GCL_STEP_PREDIAL | GCL_STEP_LINE;
  // If the line is neither up nor wanted, both line steps are added, so the next attempt builds
  // the link from the line upwards.
  if ((m.g_state & kLineSteps) == 0 && (m.g_new_state & kLineSteps) == 0) m.g_new_state |= kLineSteps;
  const gclFunctionList_t* media = m.g_ssl_socket.media;
  // A media without its own handler leaves the error to the layer's standard one.
  return media != nullptr && media->error != nullptr ? media->error(cfg) : gclConnectError(cfg);
}

std::int16_t custom_retry(gclConfig_t* cfg) {
  const gclFunctionList_t* media = gcl_manager().g_ssl_socket.media;
  return media != nullptr && media->retry != nullptr ? media->retry(cfg) : gclConnectRetry(cfg);
}

std::int16_t custom_hangup(gclConfig_t* cfg) {
  auto& m = gcl_manager();
  gcl_ssl_socket_obj& sock = m.g_ssl_socket;
  if (sock.ssl_close != nullptr) {
    // The argument is 1 for a persistent link and 0 for any other.
    sock.ssl_close(m.g_persistent_connection != NT_PERSIS_NO ? 1 : 0);
    sock.ssl_close = nullptr;
  }
  // The session's steps are cleared even if the line stays, so the next connect and login are not
  // skipped.
  m.g_state &= static_cast<std::uint16_t>(~(GCL_STEP_TRANSPORT | GCL_STEP_LOGIN));
  // The line stays for a persistent link that is not asked all the way down.
  const bool keep_line = m.g_persistent_connection != NT_PERSIS_NO && (m.g_new_state & GCL_STEP_LINE) == 0;
  std::int16_t rc = 0;
  if (!keep_line) {
    const gclFunctionList_t* media = sock.media;
    if (media != nullptr && media->hangup != nullptr) rc = media->hangup(cfg);
    // Cleared even if the media's hang-up failed; its result still goes back to the layer.
    m.g_state &= static_cast<std::uint16_t>(~(GCL_STEP_PREDIAL | GCL_STEP_LINE));
  }
  // custom_predial counts its retry delay from this moment.
  m.last_disconnect_time = psyGetTicks();
  return rc;
}

// Initialised by position: the order must match the fields of gclFunctionList_t, where predial,
// dial, retry, connect, login, error and hang-up come in turn.
constexpr gclFunctionList_t g_cust_gcl_callbacks{custom_predial, custom_dial,   custom_retry,
                                                 custom_connect, custom_login,  custom_error,
                                                 custom_hangup,  nullptr,       nullptr};

int connection_failed(int err) {
  auto& m = gcl_manager();
  // Drops the session's settings, so nothing of the failed attempt is carried into the next one.
  // The detailed error goes to cvbr_errlow, while the caller sees NT_ERR.
  m.g_ssl_socket.config = ssl_config{};
  gcl_force_close();
  cvbr_errlow(err);
  return NT_ERR;
}

}  // namespace

gcl_ssl_socket_obj* gcl_connection_get() { return &gcl_manager().g_ssl_socket; }

void gcl_set_transports(const ssl_transport* tls, const ssl_transport* plain) {
  auto& m = gcl_manager();
  // Null selects the built-in transport, here and for the plain one.
  m.tls = tls != nullptr ? tls : &matrix_ssl_transport;
  m.plain = plain != nullptr ? plain : &g_socket_ssl_transport;
}

connection_state gcl_connection_state_get() {
  const std::uint16_t s = gcl_manager().g_state;
  // The error mark outranks all steps; after it the furthest step reached decides. With predial,
  // line and transport set but no login, the state is connecting.
  if ((s & GCL_ERROR) != 0) return CONNECTION_ERROR;
  if ((s & GCL_STEP_LOGIN) != 0) return CONNECTION_CONNECTED;
  if ((s & GCL_STEP_TRANSPORT) != 0) return CONNECTION_CONNECTING;
  if ((s & GCL_STEP_LINE) != 0) return CONNECTION_UP;
  if ((s & GCL_STEP_PREDIAL) != 0) return CONNECTION_GOING_UP;
  return CONNECTION_DOWN;
}

// Turns a pair of states into the steps between them: the higher state names the steps, the lower
// one removes those it already covers. Down to connected wants all four steps. Connected to up
// starts with four and loses predial and line, leaving transport and login to be undone.
std::uint32_t gcl_connection_state_set(int old_state, int new_state, std::uint32_t flags, std::uint32_t timeout) {
  auto& m = gcl_manager();
  std::uint16_t wanted = 0;
  const bool forced = (flags & 0x80) != 0;
  if (forced) wanted |= GCL_FORCED;
  if (new_state > old_state) wanted |= GCL_GOING_UP;
  if (new_state < old_state) wanted |= GCL_GOING_DOWN;
  const int high = std::max(old_state, new_state);
  const int low = std::min(old_state, new_state);
  if (high == CONNECTION_UP) wanted |= GCL_STEP_PREDIAL | GCL_STEP_LINE;
  if (high == CONNECTION_CONNECTED) wanted |= GCL_STEP_PREDIAL | GCL_STEP_LINE | GCL_STEP_TRANSPORT | GCL_STEP_LOGIN;
  if (low == CONNECTION_UP || low == CONNECTION_CONNECTED) {
    wanted &= static_cast<std::uint16_t>(~(GCL_STEP_PREDIAL | GCL_STEP_LINE));
  }
  // The lower state is connected when both are, so the session's steps go as well and nothing
  // remains. A custom connection keeps them and repeats transport and login.
  if (low == CONNECTION_CONNECTED && !m.g_custom_connection && !(forced && (wanted & GCL_GOING_DOWN) != 0)) {
    wanted &= static_cast<std::uint16_t>(~(GCL_STEP_TRANSPORT | GCL_STEP_LOGIN));
  }
  m.g_new_state = wanted;
  // The time-out applies when going down or when the line is wanted. From up to connected it is 0,
  // and custom_connect passes on the socket's own time-out.
  return (wanted & GCL_GOING_DOWN) != 0 || (wanted & GCL_STEP_LINE) != 0 ? timeout : 0;
}

// Finds the media by the configured type's name, ignoring case; a name not in the list gives NONE.
const gcl_channel_media* gcl_cvbr_media_get() {
  std::string name = mediatype2str(gcl_manager().g_network_config.type);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  for (const NamedMedia& entry : g_gcl_conn_list) {
    if (name == entry.name) return entry.media;
  }
  return g_gcl_conn_list[0].media;
}

int gcl_connection_do(connection_state new_state) {
  auto& m = gcl_manager();
  const connection_state current = gcl_connection_state_get();
  // Nothing to take down: pending messages are dropped and no configuration is loaded.
  if (current == new_state && new_state == CONNECTION_DOWN) {
    gclClearMessages();
    return 0;
  }
  const gcl_channel_media* media = gcl_cvbr_media_get();
  if (media->cfg_load(&m.lib_config) != 0) return connection_failed(NT_ERR);
  // Another media or a changed configuration needs the old link gone and the callbacks installed
  // anew; otherwise the installed setup is used again.
  if (media != m.g_current_media || media->cfg_compare(&m.g_saved_config, &m.lib_config) != 0) {
    media->cfg_copy(&m.g_saved_config, &m.lib_config);
    gcl_force_close();
    gclReset();
    // Has to follow gcl_force_close, which may have put the NONE media in this place.
    m.g_ssl_socket.media = media->get_media();
    m.g_ssl_socket.get_ip = media->get_ip;
    if (const std::int16_t rc = media->install_cbs(&m.lib_config, &g_cust_gcl_callbacks, 0, nullptr); rc != 0) {
      return rc;
    }
    // Set after the callbacks are installed, since gcl_force_close may have cleared it.
    m.g_current_media = media;
  }
  if (current == new_state && (m.g_new_state & GCL_FORCED) == 0) return 0;
  tracelog_post(TRACE_NO_SEVERITY, trace_module_list::LNET_COMMON, "Connection: %s -> %s", state_name(current),
                state_name(new_state));
  const std::uint32_t timeout =
      gcl_connection_state_set(current, new_state, 0, m.lib_config.conn_to / 100);
  gclHangup();
  gclWaitPing();
  // Zeroed before the start, because the callbacks count attempts and store errors while it runs.
  m.attempts = 0;
  m.last_error = 0;
  if (const int rc = key_wait_start(timeout); rc < 0) return connection_failed(rc);
  // Must come before the start: custom_login may clear the mark during that call, and setting it
  // afterwards would leave a finished link in progress.
  m.g_state |= GCL_PROGRESS;
  const std::int16_t rc = gclStartConnection();
  // The desktop layer runs the whole transition before it returns.
  if (rc != 0) return connection_failed(m.last_error != 0 ? m.last_error : rc);
  // On the way down custom_login skips its step and does not clear the mark, so it is cleared
  // here.
  if (going_down()) m.g_state &= static_cast<std::uint16_t>(~GCL_PROGRESS);
  return 0;
}

int gcl_connection_wait() {
  // Waiting needs a configured connection and a running task; without either it would have nothing
  // to wait for.
  if (gclGetNumConnections() == 0) return NT_ERR_CONN_LIST_EMPTY;
  if (!gclTaskIsAlive()) return NT_ERR_NOT_STARTED;
  if (const int rc = key_wait_restart(); rc != 0) {
    // A restart result of 1 means cancelled and 2 timed out; other codes go through unchanged.
    return rc == 1 ? NT_ERR_KEYWAIT_CANCEL : rc == 2 ? NT_ERR_KEYWAIT_TIMEOUT : rc;
  }
  // Each pass waits at most the keypad's 25 ticks, and the key wait's
  // time-out ends the loop.
  while (true) {
    const int rc = media_key_wait();
    if (rc < 0) return rc;
    const std::int16_t state = gclTaskGetState();
    // Gives up a tick before the next pass, so the loop does not spin.
    if (rc == 1) psyTimerWakeAfter(1);
    // The task's state or, below, a cleared progress mark ends the wait; last_error then tells
    // success from failure.
    if (state == 1 || state == 2) return gcl_manager().last_error != 0 ? NT_ERR : 0;
    if ((gcl_manager().g_state & GCL_PROGRESS) == 0) return gcl_manager().last_error != 0 ? NT_ERR : 0;
  }
}

int gcl_finish_transition() {
  int rc = 0;
  if (gcl_is_progress() != 0) {
    rc = gcl_connection_wait();
    // A failed or cancelled wait leaves no half-open link behind. The caller still gets the wait's
    // code, not the close's.
    if (rc != 0) gcl_force_close();
  }
  // Runs even if no transition was in progress, so the key wait gcl_connection_do started is
  // ended.
  key_wait_stop();
  return rc;
}

int gcl_force_close() {
  auto& m = gcl_manager();
  // Without a running task nothing is touched, the state marks included.
  if (!gclTaskIsAlive()) return 0;
  tracelog_post(TRACE_NO_SEVERITY, trace_module_list::LNET_COMMON, "Connection - force close");
  // Callbacks that run from here on find the NONE media instead of the real one's functions.
  m.g_ssl_socket.media = g_gcl_none_media.get_media();
  // Connected to down wants all four steps with the going-down mark: the steps up are skipped, and
  // custom_hangup sees the line step and gives up the line even for a persistent link.
  gcl_connection_state_set(CONNECTION_CONNECTED, CONNECTION_DOWN, 0x80, 0);
  key_wait_stop();
  // Close what is open before the layer forgets its configuration.
  if (m.g_ssl_socket.ssl_close != nullptr) {
    // Closed with 0 even for a persistent link. The pointer is cleared before gclStop, so a
    // hang-up callback cannot close the session again.
    m.g_ssl_socket.ssl_close(0);
    m.g_ssl_socket.ssl_close = nullptr;
  }
  const int rc = gclStop();
  m.g_state = 0;
  // No current media means that the next gcl_connection_do installs the callbacks afresh.
  m.g_current_media = nullptr;
  return rc != 0 ? NT_ERR : 0;
}

int gcl_is_progress() { return (gcl_manager().g_state & GCL_PROGRESS) != 0 ? 1 : 0; }

void gcl_connection_socket_retry() {
  // With these two marks gone, connect and login can be taken again over a line that stays up.
  gcl_manager().g_state &= static_cast<std::uint16_t>(~(GCL_STEP_LOGIN | GCL_STEP_TRANSPORT));
}

const char* gcl_get_ip_resolved() { return gcl_manager().g_cvgw_ip; }
const char* gcl_get_term_ip_resolved() { return gcl_manager().g_local_ip; }
