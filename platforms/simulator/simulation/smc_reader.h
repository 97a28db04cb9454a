// The chip-card reader's side that the card dialogs and the kernel reach:
// which card is in, which application the kernel selected, and the kernel's
// transaction state.
#pragma once

#include <cstdint>

struct icc_card;
struct icc_app;

namespace zuk::sim {

// The kernel's transaction state when the card left or was powered again
// in the middle of a payment.
inline constexpr int kEmvStateCardGone = 13;

struct IccReader {
  bool open = false;
  bool insert_pending = false;
  bool inserted = false;
  bool remove_pending = false;
  bool removed = false;
  std::uint16_t command_pending = 0;  // 0, 0x100 after power-on, 0x101 after power-off
  icc_card* cur_card = nullptr;
  icc_app* cur_app = nullptr;
  int state = 0;  // the kernel's transaction state; 0: none in progress
};

IccReader& icc_reader();

}  // namespace zuk::sim

// The user puts the card of that name in (the later one of the file when
// two share it); an unknown name leaves the reader empty.
void icc_insert(const char* name);
// The user takes the card out.
void icc_remove();
