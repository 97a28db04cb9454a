// The imager on its serial port: open, control sequences, sending commands
// and receiving answers.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "platforms/simulator/simulation/api/com.h"
#include "platforms/simulator/simulation/api/psy.h"
#include "platforms/terminal/async/imager.h"

namespace {

// Talks to the imager byte by byte over its serial port, both for the on/off sequences and for
// text commands whose answers are checked. A caller opens the port first, since the other calls
// refuse a zero handle or pass it on to one that does. Sending a command writes the prefix,
// pauses, writes the text and then waits for the answer. Receiving takes the first byte through
// the port's event and collects the rest in parts until the answer ends or the buffer is full.
constexpr std::array<std::uint8_t, 3> kActivate{0x16, 0x74, 0x0D};
constexpr std::array<std::uint8_t, 3> kDeactivate{0x16, 0x75, 0x0D};
constexpr std::array<std::uint8_t, 3> kCommandPrefix{0x16, 0x6D, 0x0D};

constexpr int kEventReception = 2;
constexpr std::size_t kPartSize = 508;
constexpr std::uint32_t kPartTimeout = 10;  // 100 ms
constexpr std::uint32_t kWaitStep = 50;

// A port result record with room for one part.
struct PortResult {
  // Starts with a 16-bit status and a 16-bit byte count; the data follows after kComResultHeader
  // bytes.
  std::array<std::uint8_t, kComResultHeader + kPartSize> bytes{};

  std::int16_t status() const {
    std::int16_t s = 0;
    // Copied out with memcpy because the byte array need not be aligned for a 16-bit read.
    std::memcpy(&s, bytes.data(), sizeof s);
    return s;
  }
  std::size_t length(std::size_t asked) const {
    std::uint16_t n = 0;
    std::memcpy(&n, bytes.data() + 2, sizeof n);
    // Capped at what was asked for, so a larger count from the port cannot make the caller copy
    // past its buffer.
    return std::min<std::size_t>(n, asked);
  }
  const std::uint8_t* data() const { return bytes.data() + kComResultHeader; }
};

std::int16_t fail_serial(std::uint32_t handle) {
  // Event 0 has no case of its own in imgEventGet, so this cancels all the port's events.
  comCancel(handle, imgEventGet(0));
  return IMG_ERR_SERIAL;
}

}  // namespace

std::uint32_t imgEventGet(int imager_event) {
  switch (imager_event) {
    case 1: return EVENT_0;
    case 2: return EVENT_1;
    case 3: return EVENT_2;
    case 4: return EVENT_3;
    default: return 0xFFFFFFFF;
  }
}

std::int16_t imgOpen(const char*, std::uint32_t* handle) {
  if (handle == nullptr) return IMG_ERR_NO_HANDLE;
  if (const std::int16_t rc = comOpen("COM4", handle); rc != 0) return rc;
  // The port's own settings: the imager needs nothing else.
  if (comChanInit(*handle, 0, nullptr, 0, nullptr) != 0) {
    // The port must not stay open after a failed initialisation; with the handle zeroed, later
    // calls answer IMG_ERR_NO_HANDLE.
    comClose(*handle);
    *handle = 0;
    return IMG_ERR_PORT_INIT;
  }
  return 0;
}

std::int16_t imgClose(std::uint32_t handle) {
  if (handle == 0) return IMG_ERR_NO_HANDLE;
  return comClose(handle);
}

std::int16_t imgCancel(std::uint32_t handle, int imager_event) {
  if (handle == 0) return IMG_ERR_NO_HANDLE;
  const std::int16_t rc = comCancel(handle, imgEventGet(imager_event));
  if (imager_event == kEventReception) {
    // The imager is switched off before the flush, so bytes that arrived up to then are dropped
    // too. Neither step changes the result, which is that of the cancel.
    imgOnOff(handle, 0);
    comReceptionFlush(handle);
  }
  return rc;
}

std::int16_t imgSendBuffer(std::uint32_t handle, const std::uint8_t* buffer, std::size_t size) {
  if (handle == 0) return IMG_ERR_NO_HANDLE;
  for (std::size_t i = 0; i < size; ++i)
    if (const std::int16_t rc = comSendByte(handle, buffer[i]); rc != 0) return rc;
  return 0;
}

std::int16_t imgOnOff(std::uint32_t handle, int flag) {
  const auto& sequence = flag != 0 ? kActivate : kDeactivate;
  return imgSendBuffer(handle, sequence.data(), sequence.size());
}

std::int16_t imgRecieveAnswerReq(std::uint32_t handle) {
  if (handle == 0) return IMG_ERR_NO_HANDLE;
  return comReceiveByteReq(handle);
}

std::int16_t imgResultCheck(std::uint32_t handle, int imager_event) {
  if (handle == 0) return IMG_ERR_NO_HANDLE;
  const std::int16_t rc = comResultCheck(handle, imgEventGet(imager_event));
  // Folds the port's various errors into one code, so callers need to tell apart only done,
  // running and failed.
  return rc == 0 || rc == RET_RUNNING ? rc : IMG_ERR_SERIAL;
}

std::int16_t imgRecieveAnswerPart(std::uint32_t handle, std::uint8_t* buffer, std::size_t max_size,
                                  std::size_t* out_size, bool* last) {
  *out_size = 0;
  *last = false;
  // Keeps the request within PortResult's buffer and within the 16-bit size the port call takes.
  const std::size_t asked = std::min(max_size, kPartSize);
  if (asked == 0) return IMG_ERR_NO_DATA;
  PortResult part;
  const std::int16_t rc = comReceiveMsgWait(handle, static_cast<std::uint16_t>(asked), nullptr, kPartTimeout,
                                            static_cast<std::uint32_t>(part.bytes.size()), part.bytes.data());
  // The port gives the short last part with its inter-character time-out:
  // its bytes count and the answer ends there.
  if (rc != 0 && rc != COM_INTER_TIMEOUT) return IMG_ERR_SERIAL;
  *last = rc == COM_INTER_TIMEOUT;
  const std::size_t n = part.length(asked);
  std::copy_n(part.data(), n, buffer);
  *out_size = n;
  // An empty part gives IMG_ERR_NO_DATA even when it was the last one; imgResultGet takes that as
  // the normal end.
  return n == 0 ? IMG_ERR_NO_DATA : 0;
}

std::int16_t imgResultGet(std::uint32_t handle, std::uint8_t* buffer, std::size_t max_size, std::size_t* out_size) {
  if (handle == 0) return IMG_ERR_NO_HANDLE;
  // Stays 0 on every later failure, even if some bytes already reached the buffer.
  if (out_size != nullptr) *out_size = 0;
  if (buffer == nullptr || out_size == nullptr || max_size == 0) return IMG_ERR_SERIAL;
  const std::int16_t check = imgResultCheck(handle, kEventReception);
  if (check == RET_RUNNING) return RET_RUNNING;
  if (check != 0) return fail_serial(handle);
  PortResult first;
  // Asks for exactly one byte, the one comReceiveByteReq requested; another status or count is
  // treated as a failed reception.
  if (comResultGet(handle, imgEventGet(kEventReception), kComResultHeader + 1, first.bytes.data()) != 0 ||
      first.status() != 0 || first.length(1) != 1)
    return fail_serial(handle);
  buffer[0] = first.data()[0];
  std::size_t total = 1;
  // With max_size 600 the first byte is followed by parts of at most 508 and then 91 bytes. A full
  // buffer ends the loop without waiting for a further part.
  while (total < max_size) {
    std::size_t n = 0;
    bool last = false;
    const std::int16_t rc = imgRecieveAnswerPart(handle, buffer + total, max_size - total, &n, &last);
    total += n;
    // Tested before the general error check, because IMG_ERR_NO_DATA is nonzero but only marks the
    // end of the answer.
    if (rc == IMG_ERR_NO_DATA || last) break;
    if (rc != 0) return fail_serial(handle);
  }
  *out_size = total;
  return 0;
}

std::int16_t imgRecieveAnswerWait(std::uint32_t handle, std::uint8_t* buffer, std::size_t max_size,
                                  std::size_t* out_size, std::uint32_t timeout) {
  if (handle == 0) return IMG_ERR_NO_HANDLE;
  // The reception has to be requested before the wait; an answer of 0 or RET_RUNNING both lead
  // into the loop.
  const std::int16_t req = imgRecieveAnswerReq(handle);
  if (req != 0 && req != RET_RUNNING) return fail_serial(handle);
  std::uint32_t waited = 0;
  for (;;) {
    const std::uint32_t r = psyPeripheralResultWait(IMAGER_WAIT, kWaitStep, 0);
    if (static_cast<std::int32_t>(r) < 0) return fail_serial(handle);
    if ((r & IMAGER_WAIT) != 0) {
      if (const std::int16_t rc = imgResultGet(handle, buffer, max_size, out_size); rc != RET_RUNNING) return rc;
    }
    waited += kWaitStep;
    // A timeout of 500 in steps of 50 allows ten turns; one below 50 still gets a single turn.
    if (waited >= timeout) {
      // Calls comCancel directly, since imgCancel for this event would also send the deactivate
      // sequence.
      comCancel(handle, imgEventGet(kEventReception));
      return IMG_ERR_TIMEOUT;
    }
  }
}

std::int16_t imgSendCommand(std::uint32_t handle, list_head* cmd_list, const char* storage_table) {
  if (handle == 0) return IMG_ERR_NO_HANDLE;
  // Built first: a list that cannot be sent leaves the line untouched.
  std::size_t text_size = 0;
  const std::unique_ptr<char[]> text(imgCommandBuild(cmd_list, storage_table, &text_size));
  if (text == nullptr) return IMG_ERR_MEMORY;
  // Each command adds one status byte to the answer: "AB" and "CD" are sent as the 6 bytes
  // "AB;CD.", so 8 bytes are expected back.
  std::size_t commands = 0;
  for (list_head* n = cmd_list->next; n != cmd_list; n = n->next) ++commands;
  std::int16_t rc = imgSendBuffer(handle, kCommandPrefix.data(), kCommandPrefix.size());
  if (rc == 0) {
    psyTimerWakeAfter(kImgCommandDelay);
    rc = imgSendBuffer(handle, reinterpret_cast<const std::uint8_t*>(text.get()), text_size);
  }
  if (rc == 0) {
    // The answer repeats the text with one status byte after each command.
    const std::size_t answer_size = text_size + commands;
    const std::unique_ptr<std::uint8_t[]> answer(new (std::nothrow) std::uint8_t[answer_size]);
    std::size_t got = 0;
    if (answer == nullptr) {
      rc = IMG_ERR_MEMORY;
    } else {
      rc = imgRecieveAnswerWait(handle, answer.get(), answer_size, &got, kImgCommandTimeout);
      // Only the bytes received are checked, so an answer cut short ends as IMG_ERR_ANSWER.
      if (rc == 0) rc = imgProcessAnswer(cmd_list, std::span<const std::uint8_t>(answer.get(), got));
    }
  }
  // Runs after failures as well, so leftovers of this answer are not read as the start of the
  // next.
  comReceptionFlush(handle);
  return rc;
}
