// Serial ports: four names, one open at a time; only "COM4" has a device
// behind it, the barcode imager.
#include <array>
#include <cstring>
#include <span>
#include <string_view>

#include "platforms/simulator/simulation/api/com.h"
#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/simulator/simulation/imager.h"
#include "utils/common/module_state.h"

// Handle of the open port, 0 when none is open. No port may therefore use 0 as its handle.
std::uint32_t g_com_handle = 0;

namespace {

struct com_port {
  std::string_view name;
  std::uint32_t handle;
  bool open;
};

constexpr std::uint32_t kImagerHandle = 4;
constexpr std::array<com_port, 4> kPorts{{{"COM1", 1, false}, {"COM2", 2, false}, {"COM3", 3, false},
                                          {"COM4", kImagerHandle, false}}};

// The live copy of the port table. A reset restores it from kPorts and clears the global handle
// with it, so that the two agree.
struct ComPorts {
  std::array<com_port, 4> ports = kPorts;
  void reset() {
    g_com_handle = 0;
    ports = kPorts;
  }
};

ComPorts com_ports;

// The match is exact and case-sensitive. Null is turned away first because a string_view cannot be
// compared with a null C string.
com_port* port_by_name(const char* name) {
  if (name == nullptr) return nullptr;
  for (com_port& port : com_ports.ports)
    if (port.name == name) return &port;
  return nullptr;
}

com_port* port_by_handle(std::uint32_t handle) {
  for (com_port& port : com_ports.ports)
    if (port.handle == handle) return &port;
  return nullptr;
}

zuk::sim::ImagerState& imager() { return zuk::sim::imager_state(); }

// Writes the result record {status, length, data} of n answer bytes into a
// caller's buffer already proven to hold n of them.
std::int16_t put_result(void* dataOut, std::int16_t status, std::size_t n) {
  // The record is status in bytes 0-1, length in bytes 2-3, then the data. The data is read first
  // because the length is the count that read returns, which may be less than n.
  auto* out = static_cast<std::uint8_t*>(dataOut);
  const std::size_t read = imager().read(std::span(out + kComResultHeader, n));
  const auto length = static_cast<std::uint16_t>(read);
  std::memcpy(out, &status, sizeof status);
  std::memcpy(out + sizeof status, &length, sizeof length);
  return status;
}

// A result buffer must hold the record's four bytes and one byte of data.
bool result_buffer_fits(std::uint32_t size, const void* dataOut) {
  // The strict comparison also lets callers subtract kComResultHeader from the size without
  // wrapping below zero.
  return dataOut != nullptr && size > kComResultHeader;
}

const zuk::StateReset reset_com_ports{"com_ports", [] { com_ports.reset(); }};

}  // namespace

// An unknown name is reported before a busy line. While a port is open a second open fails, even
// for the same name, and the caller's handle is left untouched.
std::int16_t comOpen(const char* name, std::uint32_t* pComHandle) {
  com_port* port = port_by_name(name);
  if (port == nullptr) return ERR_UNKNOWN_CHANNEL;
  if (g_com_handle != 0 || pComHandle == nullptr) return ERR_SYS_RESOURCE_PB;
  g_com_handle = port->handle;
  *pComHandle = port->handle;
  port->open = true;
  // Opening COM4 starts the imager from its reset state; the other ports leave it alone.
  if (port->handle == kImagerHandle) imager().reset();
  return RET_OK;
}

std::int16_t comClose(std::uint32_t comHandle) {
  com_port* port = port_by_handle(comHandle);
  if (port == nullptr) return ERR_UNKNOWN_CHANNEL;
  g_com_handle = 0;
  port->open = false;
  return RET_OK;
}

std::int16_t comChanInit(std::uint32_t /*handle*/, comModifParamType_t /*paramType*/, comInit_t* /*comInit*/,
                         comSetProtocolType_t /*protocType*/, comProtocolCfg_t* /*comProtocolCfg*/) {
  return RET_OK;
}

std::int16_t comSendByte(std::uint32_t handle, std::uint8_t charac) {
  if (handle != kImagerHandle) return ERR_SYS_RESOURCE_PB;
  // A full buffer drops the byte without a word: the imager overflowed.
  imager().rx.append(charac);
  return RET_OK;
}

// A null message is accepted when its length is 0. Sending stops at the first byte that
// comSendByte refuses.
std::int16_t comSendMsgReq(std::uint32_t handle, std::uint16_t msgLength, const std::uint8_t* msg) {
  if (msg == nullptr && msgLength != 0) return ERR_SYS_RESOURCE_PB;
  for (std::uint16_t i = 0; i < msgLength; ++i)
    if (const std::int16_t sent = comSendByte(handle, msg[i]); sent != RET_OK) return sent;
  return RET_OK;
}

// Starts an asynchronous one-byte read. The caller then polls comResultCheck until it returns
// RET_OK and fetches the byte with comResultGet.
std::int16_t comReceiveByteReq(std::uint32_t handle) {
  if (handle != kImagerHandle) return ERR_SYS_RESOURCE_PB;
  imager().request = true;
  imager().request_type = 1;
  imager().request_time = psyGetTicks();
  return RET_RUNNING;
}

std::int16_t comResultCheck(std::uint32_t handle, std::uint32_t /*event*/) {
  if (handle != kImagerHandle) return ERR_SYS_RESOURCE_PB;
  zuk::sim::ImagerState& state = imager();
  if (!state.request) return ERR_UNAVAILABLE;
  // The imager works on its received bytes here, during the poll. If that yields a result, the
  // same call already reports RET_OK.
  if (!state.result && state.rx.actual_size > 0) state.process_command();
  return state.result ? RET_OK : RET_RUNNING;
}

std::int16_t comResultGet(std::uint32_t handle, std::uint32_t /*event*/, std::uint32_t maxDataOutLength,
                          void* dataOut) {
  if (handle != kImagerHandle || !result_buffer_fits(maxDataOutLength, dataOut)) return ERR_SYS_RESOURCE_PB;
  zuk::sim::ImagerState& state = imager();
  // Fetching ends the request, so a further comResultCheck gives ERR_UNAVAILABLE until the next
  // comReceiveByteReq.
  state.request = false;
  if (state.request_type != 1) return put_result(dataOut, COM_TIMEOUT, 0);
  // The status is worked out before put_result reads from the imager. It goes both into the record
  // and back as the return value.
  return put_result(dataOut, state.tx.remaining() < 1 ? COM_INTER_TIMEOUT : RET_OK, 1);
}

std::int16_t comReceiveMsgWait(std::uint32_t handle, std::uint16_t maxMsgLength, const std::uint8_t* /*terminators*/,
                               std::uint32_t /*timeOut*/, std::uint32_t maxDataOutLength, void* dataOut) {
  if (handle != kImagerHandle || !result_buffer_fits(maxDataOutLength, dataOut)) return ERR_SYS_RESOURCE_PB;
  // The data must fit behind the header: with 10 bytes of buffer at most 6 may be asked for.
  if (maxMsgLength == 0 || maxMsgLength > maxDataOutLength - kComResultHeader) return ERR_SYS_RESOURCE_PB;
  // A short answer is still delivered: the record holds the bytes there were and their count,
  // under COM_INTER_TIMEOUT.
  const bool short_read = imager().tx.remaining() < maxMsgLength;
  return put_result(dataOut, short_read ? COM_INTER_TIMEOUT : RET_OK, maxMsgLength);
}

std::int16_t comReceiveByteWait(std::uint32_t /*handle*/, std::uint32_t /*timeOut*/) { return RET_OK; }

std::int16_t comReceptionFlush(std::uint32_t handle) {
  if (handle != kImagerHandle) return ERR_SYS_RESOURCE_PB;
  imager().flush();
  return RET_OK;
}

// Withdraws the pending request and flushes the imager, so comResultCheck has nothing to report
// until a new request is made.
std::int16_t comCancel(std::uint32_t handle, std::uint32_t /*event*/) {
  if (handle != kImagerHandle) return ERR_SYS_RESOURCE_PB;
  imager().request = false;
  imager().request_time = 0;
  imager().flush();
  return RET_OK;
}
