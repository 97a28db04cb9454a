// State of the simulated magnetic reader and its cards, shared by the reader
// calls, the card hooks and the card file's writer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platforms/simulator/simulation/api/mag.h"

namespace zuk::sim {

struct MagCard {
  std::string name;
  std::array<std::optional<std::string>, 3> tracks;  // ISO 1 to 3; never empty
};

struct MagState {
  // Oldest first: the list's head, the newest card, is the back.
  std::vector<MagCard> cards;
  std::size_t cursor = 0;  // names handed out from the head
  std::string confname;
  bool open = false;
  bool pending = false;  // a read is armed
  bool swiped = false;   // a card was swiped for it
  std::uint32_t tracks_wanted = 0;
  std::array<std::optional<std::string>, 3> tracks;  // what the swipe delivered
  // Test seams: the records the next magResultGet answers, and the bytes
  // the card file's writes may still put on disk (none: no limit).
  std::optional<magTripleResult_t> forced;
  std::optional<std::size_t> write_room;

  void reset() { *this = MagState{}; }
};

MagState& mag_state();

}  // namespace zuk::sim
