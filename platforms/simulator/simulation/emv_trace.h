// The simulated kernel's command trace: the exchanges a real kernel would
// have had with the card, with canned answers built from the current
// application, copied into the caller's debug buffer after each one.
#pragma once

#include <array>
#include <cstdint>
#include <span>

struct icc_app;

namespace zuk::sim {

// One recorded exchange: the command, and the response data followed by
// the two status bytes.
struct ApduElem {
  std::array<std::uint8_t, 255> cmd{};
  std::uint8_t cmdlen = 0;
  std::array<std::uint8_t, 255> rsp{};
  std::uint8_t rsplen = 0;
};

inline constexpr std::size_t kApduListSize = 30;
inline constexpr std::uint8_t kTraceCommands = 0x80;
inline constexpr std::uint8_t kTraceResponses = 0x40;

struct EmvTrace {
  std::uint8_t flags = 0;  // kTraceCommands | kTraceResponses
  std::uint8_t* buffer = nullptr;
  std::uint16_t size = 0;
  std::array<ApduElem, kApduListSize> list{};
  std::uint8_t count = 0;  // exchanges recorded
  std::uint8_t start = 0;  // first exchange reported
};

EmvTrace& emv_trace();

// Canned exchanges of AddApdu.
enum ApduType : int {
  kApduSelectPse = 1,
  kApduReadRecord = 3,
  kApduGetProcessingOptions = 4,
  kApduGenerateAc = 7,
  kApduVerify = 9,
};

// The selection calls' debug buffer: reported with both flags, from the
// next exchange on.
void emv_trace_set_buffer(std::uint8_t* buffer, std::uint16_t size);

// The debug-buffer element of a kernel call (flags, 16-bit size and the
// handle of a registered buffer, big-endian). It switches the trace off; a
// 7-byte value naming a registered buffer switches it on again for that
// buffer, at most its registered size.
void emv_trace_apply_df42(std::span<const std::uint8_t> value);

// The buffer registered under `handle` (amgEmvDebugBufferRegister), or an
// empty one.
std::span<std::uint8_t> emv_debug_buffer(std::uint32_t handle);

// The caller frees its registered buffer: a trace writing into it stops.
void emv_trace_buffer_released(const std::uint8_t* buffer);

}  // namespace zuk::sim

void EmptyApduList();
void SetFullDebug();
void SetPartialDebug();
// Records a canned exchange (zuk::sim::ApduType) with that status, then reports.
void AddApdu(int type, std::uint8_t sw1, std::uint8_t sw2);
// Records a SELECT of `selaid` answered by `app` (or by nothing), then reports.
void AddSelectAidApdu(const std::uint8_t* selaid, std::uint8_t selaidlen, const icc_app* app, std::uint8_t sw1,
                      std::uint8_t sw2);
void FillDebugBuffer();
