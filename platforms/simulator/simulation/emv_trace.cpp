/*
 * Keeps a list of simulated card exchanges and copies them as records into a debug buffer. AddApdu
 * and AddSelectAidApdu take the next place, compose command and response from fixed bytes and the
 * application's data, then have FillDebugBuffer rewrite the buffer from its beginning. They share
 * one EmvTrace: `count` is the next free place, `start` the first exchange shown, and `buffer`,
 * `size` and `flags` say where and what to write. Exchanges are listed even while no buffer is
 * set.
 */
#include "platforms/simulator/simulation/emv_trace.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "platforms/simulator/simulation/icc_cards.h"
#include "platforms/simulator/simulation/smc_reader.h"
#include "utils/common/module_state.h"

namespace {

using zuk::sim::ApduElem;
using zuk::sim::emv_trace;
using Bytes = std::initializer_list<std::uint8_t>;

// Builds one side of an exchange; bytes beyond its room are dropped, which
// the callers' sizes never reach.
class ApduWriter {
 public:
  // Resetting the length here matters because places in the list are reused after EmptyApduList
  // and still hold their old lengths.
  ApduWriter(std::array<std::uint8_t, 255>& out, std::uint8_t& len) : out_(out), len_(len) { len_ = 0; }
  ApduWriter& operator<<(Bytes bytes) { return put(bytes); }
  ApduWriter& put(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes)
      if (len_ < out_.size()) out_[len_++] = b;
    return *this;
  }
  ApduWriter& text(std::string_view s) {
    for (const char c : s) *this << Bytes{static_cast<std::uint8_t>(c)};
    return *this;
  }

 private:
  std::array<std::uint8_t, 255>& out_;
  std::uint8_t& len_;
};

std::span<const std::uint8_t> bytes_of(const tlv& item) { return {item.value.get(), item.length}; }

// The next place of the list, or null beyond its last.
ApduElem* next_exchange() {
  auto& t = emv_trace();
  // Once the list is full, `count` stays put and later exchanges are not recorded; the earlier
  // ones are kept.
  if (t.count >= t.list.size()) return nullptr;
  return &t.list[t.count++];
}

std::uint8_t first_byte(const tlv* item, std::uint8_t fallback) {
  return item != nullptr && item->length > 0 ? item->value[0] : fallback;
}

// VERIFY's P2 tells which PIN the card checks: plaintext (CVM 01, 03) or
// enciphered (04, 05), from the current rule of the CVM list.
std::uint8_t verify_p2(const icc_app* app) {
  if (app == nullptr || app->cvm_list == nullptr || app->txn.index < 0) return 0x00;
  // A CVM list starts with two 4-byte amounts, followed by rules of two bytes each, so rule 1
  // begins at byte 10.
  const std::size_t at = 8 + 2 * static_cast<std::size_t>(app->txn.index);
  if (at >= app->cvm_list->length) return 0x00;
  // The mask drops the upper two bits, which are not part of the method: 0x41 is treated as 0x01
  // and gives P2 0x80.
  switch (app->cvm_list->value[at] & 0x3F) {
    case 0x01:
    case 0x03:
      return 0x80;
    case 0x04:
    case 0x05:
      return 0x88;
    default:
      return 0x00;
  }
}

// Its 14 characters are counted by hand in the templates below: 0E in the command and under tag
// 84, and within the outer 1E. Changing the name means changing those lengths too.
constexpr std::string_view kPse = "1PAY.SYS.DDF01";

// Lengths inside the canned bytes are literals and must follow any edit of the content. An unknown
// type leaves both sides empty, though its place in the list is already taken.
void write_canned(ApduElem& e, int type, std::uint8_t sw1, std::uint8_t sw2) {
  ApduWriter cmd(e.cmd, e.cmdlen);
  ApduWriter rsp(e.rsp, e.rsplen);
  const icc_app* app = zuk::sim::icc_reader().cur_app;
  switch (type) {
    case zuk::sim::kApduSelectPse:
      cmd << Bytes{0x00, 0xA4, 0x04, 0x00, 0x0E};
      cmd.text(kPse) << Bytes{0x00};
      // Only a successful selection carries an FCI; otherwise the response is the bare status.
      if (sw1 == 0x90 && sw2 == 0x00) {
        rsp << Bytes{0x6F, 0x1E, 0x84, 0x0E};
        rsp.text(kPse) << Bytes{0xA5, 0x0C, 0x88, 0x01, 0x01, 0x5F, 0x2D, 0x02};
        rsp.text("en") << Bytes{0x9F, 0x11, 0x01, 0x01};
      }
      rsp << Bytes{sw1, sw2};
      return;
    case zuk::sim::kApduReadRecord:
      cmd << Bytes{0x00, 0xB2, 0x01, 0x0C, 0x00};
      // The nested lengths add up from the inside: 9 bytes of AID, 13 of label and 3 of priority
      // make 25 (19), and its two-byte head makes 27 (1B).
      rsp << Bytes{0x70, 0x1B, 0x61, 0x19, 0x4F, 0x07, 0xA0, 0x00,
                                                 0x00, 0x00, 0x03, 0x10, 0x10, 0x50, 0x0B};
      rsp.text("VISA CREDIT") << Bytes{0x87, 0x01, 0x01, 0x90, 0x00};
      return;
    case zuk::sim::kApduGetProcessingOptions:
      cmd << Bytes{0x80, 0xA8, 0x00, 0x00, 0x02};
      rsp << Bytes{0x80, 0x0E, 0x5C, 0x00, 0x08, 0x01, 0x01, 0x00, 0x10,
                                                 0x01, 0x03, 0x00, 0x18, 0x01, 0x02, 0x01, 0x90, 0x00};
      return;
    case zuk::sim::kApduGenerateAc: {
      const std::uint8_t p1 = app != nullptr ? app->txn.generate_ac_control : 0;
      cmd << Bytes{0x80, 0xAE, p1, 0x00, 0x0F};
      for (int i = 0; i < 15; ++i) cmd << Bytes{0x00};
      // 0x12 counts 18 bytes: one of cryptogram information, two of counter, eight of cryptogram
      // and seven of issuer data. Only the first comes from the application.
      rsp << Bytes{0x80, 0x12, first_byte(app != nullptr ? app->cid : nullptr, 0),
                                                 0x00, 0x01, 0x6F, 0xA9, 0x73, 0x14, 0x57, 0xF0, 0xD4, 0x1D,
                                                 0x06, 0x01, 0x0A, 0x03, 0x90, 0x00, 0x00, 0x90, 0x00};
      return;
    }
    case zuk::sim::kApduVerify:
      // The entered PIN never goes into the trace: fixed filler instead.
      cmd << Bytes{0x00, 0x20, 0x00, verify_p2(app), 0x08};
      for (int i = 0; i < 8; ++i) cmd << Bytes{0xFF};
      rsp << Bytes{sw1, sw2};
      return;
    default:
      return;
  }
}

// 62 83 reports a deactivated file, yet the card still returns its FCI with that status, so it
// counts as a selection.
bool status_selects(std::uint8_t sw1, std::uint8_t sw2) {
  return (sw1 == 0x90 && sw2 == 0x00) || (sw1 == 0x62 && sw2 == 0x83);
}

// The application's FCI, without the status.
void write_fci(ApduWriter& rsp, const icc_app& app) {
  // The A5 content is built aside first, because its length has to be written ahead of it and also
  // enters the outer 6F length.
  std::array<std::uint8_t, 255> inner{};
  std::uint8_t inner_len = 0;
  ApduWriter a5(inner, inner_len);
  for (const std::uint16_t tag : {std::uint16_t{0x50}, std::uint16_t{0x5F2D}, std::uint16_t{0x9F12}}) {
    const tlv* item = tag == 0x50 ? app.aidName : app.find(tag);
    if (item == nullptr) continue;
    // Two-byte tags go out high byte first, so 5F2D becomes 5F 2D, while 50 stays a single byte.
    if (tag > 0xFF) a5 << Bytes{static_cast<std::uint8_t>(tag >> 8)};
    a5 << Bytes{static_cast<std::uint8_t>(tag), item->length};
    a5.put(bytes_of(*item));
  }
  // Priority and code table index are written even if the application lacks them, with 0 and 1
  // standing in.
  a5 << Bytes{0x87, 0x01, first_byte(app.prior, 0), 0x9F, 0x11, 0x01,
                                            first_byte(app.find(0x9F11), 1)};
  const std::uint8_t aid_len = app.aid != nullptr ? app.aid->length : 0;
  // The two 2s are the heads of 84 and A5: a 7-byte AID and 20 bytes inside A5 give 2 + 7 + 2 + 20
  // = 31 (1F).
  rsp << Bytes{0x6F, static_cast<std::uint8_t>(2 + aid_len + 2 + inner_len), 0x84,
                                             aid_len};
  if (app.aid != nullptr) rsp.put(bytes_of(*app.aid));
  rsp << Bytes{0xA5, inner_len};
  rsp.put(std::span<const std::uint8_t>(inner.data(), inner_len));
}

// A record is the kind, a zero byte, the length and the bytes. It checks no room, so the caller
// must first have ensured 3 bytes more than the content; `out` is left just past the record.
void write_record(std::uint8_t*& out, std::uint8_t kind, std::span<const std::uint8_t> bytes) {
  *out++ = kind;
  *out++ = 0x00;
  *out++ = static_cast<std::uint8_t>(bytes.size());
  out = std::copy(bytes.begin(), bytes.end(), out);
}

// Stops the output only: the list, `count` and `start` are kept.
void trace_off() {
  auto& t = emv_trace();
  t.buffer = nullptr;
  t.flags = 0;
  t.size = 0;
}

}  // namespace

namespace zuk::sim {

// Built on first use, so code running during static initialisation can already reach it.
EmvTrace& emv_trace() {
  static EmvTrace trace;
  return trace;
}

// Both directions are switched on, and exchanges listed before this call stay out of the new
// buffer.
void emv_trace_set_buffer(std::uint8_t* buffer, std::uint16_t size) {
  auto& t = emv_trace();
  t.buffer = buffer;
  t.size = size;
  t.flags = kTraceCommands | kTraceResponses;
  SetPartialDebug();
}

void emv_trace_apply_df42(std::span<const std::uint8_t> value) {
  // Switching off first means that a value of the wrong length or an unknown handle ends the
  // running trace.
  trace_off();
  if (value.size() != 7) return;
  // Data never becomes an address: the last four bytes name a buffer the
  // caller registered.
  const std::uint32_t handle = static_cast<std::uint32_t>(value[3]) << 24 | static_cast<std::uint32_t>(value[4]) << 16 |
                               static_cast<std::uint32_t>(value[5]) << 8 | value[6];
  const std::span<std::uint8_t> buffer = emv_debug_buffer(handle);
  if (buffer.empty()) return;
  auto& t = emv_trace();
  t.flags = value[0];
  // The value 03 02 00 plus handle asks for 512 bytes; a registered buffer of 256 limits that to
  // 256. The requested size has 16 bits, so the cast loses nothing.
  t.size = static_cast<std::uint16_t>(std::min<std::size_t>(value[1] << 8 | value[2], buffer.size()));
  t.buffer = buffer.data();
}

void emv_trace_buffer_released(const std::uint8_t* buffer) {
  // Keeps the trace from writing through a pointer its owner has given up; releasing some other
  // buffer changes nothing.
  if (emv_trace().buffer == buffer) trace_off();
}

}  // namespace zuk::sim

// Only the count goes back; the old bytes stay until a place is taken again.
void EmptyApduList() { emv_trace().count = 0; }
void SetFullDebug() { emv_trace().start = 0; }
// With three exchanges listed, `start` becomes 3 and the fourth, at index 3, is the first one
// shown.
void SetPartialDebug() { emv_trace().start = emv_trace().count; }

void AddApdu(int type, std::uint8_t sw1, std::uint8_t sw2) {
  if (ApduElem* e = next_exchange()) write_canned(*e, type, sw1, sw2);
  FillDebugBuffer();
}

void AddSelectAidApdu(const std::uint8_t* selaid, std::uint8_t selaidlen, const icc_app* app, std::uint8_t sw1,
                      std::uint8_t sw2) {
  // The header takes 5 bytes and the closing Le one, which leaves 249 for the AID. A longer or
  // null one is traced as an empty AID.
  constexpr std::size_t kCommandRoom = 255 - 6;
  if (selaid == nullptr || selaidlen > kCommandRoom) selaidlen = 0;
  ApduElem* e = next_exchange();
  if (e != nullptr) {
    const std::span<const std::uint8_t> aid(selaid, selaidlen);
    const bool answers = app != nullptr && status_selects(sw1, sw2);
    // P2 02 (next occurrence) when the card's AID only begins with the one asked for.
    const bool partial = answers && app->aid != nullptr && app->aid->length > selaidlen &&
                         std::equal(aid.begin(), aid.end(), app->aid->value.get());
    ApduWriter cmd(e->cmd, e->cmdlen);
    cmd << Bytes{0x00, 0xA4, 0x04, static_cast<std::uint8_t>(partial ? 0x02 : 0x00),
                                               selaidlen};
    cmd.put(aid) << Bytes{0x00};
    ApduWriter rsp(e->rsp, e->rsplen);
    if (answers) write_fci(rsp, *app);
    rsp << Bytes{sw1, sw2};
  }
  FillDebugBuffer();
}

void FillDebugBuffer() {
  auto& t = emv_trace();
  if (t.buffer == nullptr) return;
  std::uint8_t* out = t.buffer;
  const auto written = [&] { return static_cast<std::size_t>(out - t.buffer); };
  // The output restarts at the first shown exchange on each call, so the buffer holds the oldest
  // exchanges that fit, not the latest.
  for (std::size_t i = t.start; i < t.count && i < t.list.size() && written() < t.size; ++i) {
    const ApduElem& e = t.list[i];
    if ((t.flags & zuk::sim::kTraceCommands) != 0) {
      // A record needs 3 bytes of head, and one that would exactly fill the buffer is refused: at
      // 77 written, a 20-byte command reaches 100 and does not go into a size of 100. Output ends
      // there, even if a shorter record follows.
      if (written() + e.cmdlen + 3 >= t.size) return;
      write_record(out, zuk::sim::kTraceCommands, std::span(e.cmd.data(), e.cmdlen));
    }
    if ((t.flags & zuk::sim::kTraceResponses) != 0) {
      if (written() + e.rsplen + 3 >= t.size) return;
      write_record(out, zuk::sim::kTraceResponses, std::span(e.rsp.data(), e.rsplen));
    }
  }
}

namespace {

// Assigning a fresh EmvTrace clears the list position and the buffer pointer together, so no
// output goes to a buffer from before the reset.
const zuk::StateReset reset_emv_trace{"emv_trace", [] { emv_trace() = {}; }};

}  // namespace
