/*
 * Answers the terminal manager's calls on the desktop with fixed data. A plug-in exchange is a
 * send followed by a receive: gmaPgMsgSendMsg keeps the request's identifier in the shared state,
 * and gmaPgMsgReceiveMsg uses it to choose one of two prebuilt replies. One request can be pending
 * at a time, whatever the handle. The level and error queries keep no state: they check their
 * pointers and store constants.
 */
#include "platforms/simulator/simulation/gma_state.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "utils/common/byte_order.h"
#include "utils/common/module_state.h"

namespace zuk::sim {

// Writing field by field keeps the record independent of struct padding and host byte order: the
// identifier takes bytes 0 to 3, the length 4 and 5, then one byte each for the last two fields.
std::array<std::uint8_t, GMA_STRUCT_HEADER_SIZE> serialize_gma_header(const gmaStructHeader_t& header) {
  std::array<std::uint8_t, GMA_STRUCT_HEADER_SIZE> out{};
  zuk::le::write32(out, 0, header.id);
  zuk::le::write16(out, 4, header.length);
  out[6] = header.logicalApp;
  out[7] = header.rfu;
  return out;
}

// The header's length of 20 counts what follows it: one status byte and a 19-byte name field.
// "commEth" fills 7 of those bytes and the other 12 stay zero, which also terminates the string.
std::array<std::uint8_t, GEN_PLUGIN_COMM_PG_NAME_SIZE> make_pg_name_reply() {
  constexpr std::size_t kStatusAt = GMA_STRUCT_HEADER_SIZE;
  constexpr std::size_t kNameAt = kStatusAt + 1;
  constexpr std::size_t kNameSize = 19;
  static_assert(kNameAt + kNameSize == GEN_PLUGIN_COMM_PG_NAME_SIZE);
  constexpr std::string_view kName = "commEth";

  std::array<std::uint8_t, GEN_PLUGIN_COMM_PG_NAME_SIZE> out{};
  const auto header = serialize_gma_header({GMA_PG_NAME_REPLY, 20, 254, 0});
  std::copy(header.begin(), header.end(), out.begin());
  out[kStatusAt] = 0;
  std::copy(kName.begin(), kName.end(), out.begin() + kNameAt);
  return out;
}

// The body is one 32-bit value, hence the length of 4; the 2 is stored as bytes 02 00 00 00.
std::array<std::uint8_t, GMA_MSG_START_CONNECT_REPLY_SIZE> make_start_connect_reply() {
  constexpr std::size_t kStatusAt = GMA_STRUCT_HEADER_SIZE;
  static_assert(kStatusAt + 4 == GMA_MSG_START_CONNECT_REPLY_SIZE);

  std::array<std::uint8_t, GMA_MSG_START_CONNECT_REPLY_SIZE> out{};
  const auto header = serialize_gma_header({GMA_START_CONNECT_REPLY, 4, 0, 0});
  std::copy(header.begin(), header.end(), out.begin());
  zuk::le::write32(out, kStatusAt, 2);
  return out;
}

GmaState& gma_state() {
  static GmaState state;
  return state;
}

}  // namespace zuk::sim

namespace {

// The replies the caller is pointed at; they live as long as the program.
std::array<std::uint8_t, GEN_PLUGIN_COMM_PG_NAME_SIZE> g_pg_name = zuk::sim::make_pg_name_reply();
std::array<std::uint8_t, GMA_MSG_START_CONNECT_REPLY_SIZE> g_conn_reply = zuk::sim::make_start_connect_reply();

// A caller may have written into the replies it was pointed at.
const zuk::StateReset reset_gma{"gma", [] {
                                  // The arrays are refilled in place, so pointers handed out
                                  // before the reset still lead to valid replies.
                                  zuk::sim::gma_state().reset();
                                  g_pg_name = zuk::sim::make_pg_name_reply();
                                  g_conn_reply = zuk::sim::make_start_connect_reply();
                                }};

}  // namespace

std::int16_t gmaMsgEmvAid(void*) { return 0; }

std::int16_t gmaMsgAddEmvAidDel(void*) { return 0; }

// The handle is always 0, and the message calls ignore it.
std::int16_t gmaPgMsgOpenComm(const char* /*pluginName*/, std::uint32_t* handle) {
  if (handle == nullptr) return ERR_INVALID_PARAMETER;
  *handle = 0;
  return 0;
}

std::int16_t gmaPgMsgCloseComm(std::uint32_t) { return 0; }

// The caller's length is ignored: a name request gets 4 and any other type gets 8.
std::int16_t gmaMsgGenerateHeader(gmaStructHeader_t* header, std::uint32_t strType, std::uint16_t /*strLength*/) {
  if (header == nullptr) return ERR_INVALID_PARAMETER;
  header->id = strType;
  header->length = strType == GMA_PG_NAME_REQUEST ? 4 : 8;
  header->logicalApp = 254;
  header->rfu = 0;
  return 0;
}

// A second send is refused until the pending request has been received or the state reset. Only
// the identifier is kept, so the caller may reuse its buffer at once.
std::int16_t gmaPgMsgSendMsg(std::uint32_t /*handle*/, const std::uint8_t* data, std::uint16_t length) {
  zuk::sim::GmaState& state = zuk::sim::gma_state();
  if (state.g_is_request != 0) return GMA_PG_MSG_INTERNAL_ERROR;
  // The identifier is read from the message: it must hold at least that.
  if (data == nullptr || length < 4) return ERR_INVALID_PARAMETER;
  state.g_is_request = 1;
  // The identifier is the first four bytes, little-endian, the position serialize_gma_header gives
  // it.
  state.g_struct_id = zuk::le::read32(std::span(data, length));
  return 0;
}

// The caller gets a pointer to a shared reply, not a copy, and must not free it. The length is not
// written, so the caller has to take it from the reply's header.
std::int16_t gmaPgMsgReceiveMsg(std::uint32_t* /*handle*/, std::uint8_t** buff, std::uint16_t* /*length*/,
                                std::uint32_t /*timeout*/) {
  zuk::sim::GmaState& state = zuk::sim::gma_state();
  if (state.g_is_request == 0) return GMA_PG_MSG_TIMEOUT;
  // Tested before the request is cleared, so a call with a null `buff` leaves it pending for
  // another try.
  if (buff == nullptr) return ERR_INVALID_PARAMETER;
  const std::uint32_t id = state.g_struct_id;
  // Cleared for unknown identifiers too; otherwise a request without a reply would block every
  // later send.
  state.g_is_request = 0;
  switch (id) {
    case GMA_PG_NAME_REQUEST:
      *buff = g_pg_name.data();
      return 0;
    case GMA_START_CONNECT_REQUEST:
      *buff = g_conn_reply.data();
      return 0;
    default:
      *buff = nullptr;
      return GMA_PG_MSG_TIMEOUT;
  }
}

std::int16_t gmaInqPorBattLevel(std::uint8_t* level) {
  if (level == nullptr) return ERR_INVALID_PARAMETER;
  *level = 50;
  return 0;
}

// Both pointers are checked before either is written, so a failed call changes nothing.
std::int16_t gmaInqGsmSignLevel(std::uint8_t* rssi, std::uint8_t* gprsStatus) {
  if (rssi == nullptr || gprsStatus == nullptr) return ERR_INVALID_PARAMETER;
  *rssi = 20;
  *gprsStatus = 1;
  return 0;
}

std::int16_t gmaInqGsmSignUpdate() { return 0; }

std::int16_t gmaInqGsmLastErrors(std::int16_t* gprsError, std::int16_t* gsmError) {
  if (gprsError == nullptr || gsmError == nullptr) return ERR_INVALID_PARAMETER;
  *gprsError = 0;
  *gsmError = -3;
  return 0;
}

int smfCommStart(std::uint32_t) { return 0; }

int smfCommConfigSMF(smfCommConfigSMF_t*) { return 0; }
