// The imager's command protocol and its scans.
#include "platforms/simulator/simulation/imager.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "utils/common/module_state.h"

namespace zuk::sim {

namespace {

constexpr std::uint8_t kSyn = 0x16;
constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kAck = 0x06;
constexpr std::array<std::uint8_t, 3> kActivate{kSyn, 't', kCr};
constexpr std::array<std::uint8_t, 3> kDeactivate{kSyn, 'u', kCr};
constexpr std::array<std::uint8_t, 3> kMenuCommand{kSyn, 'm', kCr};

ImagerState imager;

bool starts_with(const ImagerBuffer& buffer, std::span<const std::uint8_t> command) {
  return buffer.actual_size >= command.size() && std::equal(command.begin(), command.end(), buffer.bytes.begin());
}

// The menu commands after the command's three bytes, each answered with an
// ACK, separated by ";" and closed by "." (a final "." or "!" of the
// request is dropped; an empty piece ends the list). False for an empty
// list, which is not answered.
bool answer_menu(const ImagerBuffer& rx, ImagerBuffer& tx) {
  std::size_t end = rx.actual_size;
  if (end > kMenuCommand.size() && (rx.bytes[end - 1] == '.' || rx.bytes[end - 1] == '!')) --end;
  std::string_view rest(reinterpret_cast<const char*>(rx.bytes.data()) + kMenuCommand.size(),
                        end - kMenuCommand.size());
  tx.clear();
  bool any = false;
  while (!rest.empty()) {
    const std::size_t cut = rest.find(';');
    const std::string_view command = rest.substr(0, cut);
    if (command.empty()) break;
    if (any) tx.append(';');
    for (char c : command) tx.append(static_cast<std::uint8_t>(c));
    tx.append(kAck);
    any = true;
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  if (any) tx.append('.');
  return any;
}

}  // namespace

bool ImagerBuffer::append(std::uint8_t byte) {
  if (actual_size >= kSize) return false;
  bytes[actual_size++] = byte;
  return true;
}

void ImagerBuffer::assign(std::initializer_list<std::span<const std::uint8_t>> parts) {
  clear();
  for (std::span<const std::uint8_t> part : parts) {
    const std::size_t n = std::min(part.size(), kSize - actual_size);
    std::copy_n(part.begin(), n, bytes.begin() + static_cast<std::ptrdiff_t>(actual_size));
    actual_size += n;
  }
}

void ImagerState::process_command() {
  if (result || rx.actual_size < kMenuCommand.size()) return;
  if (starts_with(rx, kMenuCommand)) {
    // The command stays in rx: the terminal flushes after each exchange.
    if (answer_menu(rx, tx)) result = true;
    return;
  }
  const bool activate = starts_with(rx, kActivate);
  const bool deactivate = starts_with(rx, kDeactivate);
  rx.clear();
  tx.clear();
  if (activate) trigger_on = true;
  if (deactivate) trigger_on = false;
}

std::size_t ImagerState::read(std::span<std::uint8_t> out) {
  const std::size_t n = std::min(out.size(), tx.remaining());
  std::copy_n(tx.bytes.begin() + static_cast<std::ptrdiff_t>(tx.pos), n, out.begin());
  tx.pos += n;
  // Read to its end: the next scan may answer.
  if (tx.remaining() == 0) result = false;
  return n;
}

ImagerState& imager_state() { return imager; }

namespace {

const StateReset reset_imager{"imager", [] { imager.reset(); }};

}  // namespace

}  // namespace zuk::sim

void imager_scan(const char* hhp_id, const char* aim_id, const char* barcode) {
  zuk::sim::ImagerState& state = zuk::sim::imager_state();
  if (!state.trigger_on || state.result) return;
  const auto bytes = [](const char* text) {
    const std::size_t n = text != nullptr ? std::strlen(text) : 0;
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text), n);
  };
  state.tx.assign({bytes(hhp_id), bytes(aim_id), bytes(barcode)});
  state.result = true;
}
