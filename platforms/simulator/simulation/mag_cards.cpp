// The simulated magnetic cards: the list the card file fills and the card
// dialog edits, and the swipe that hands a card to the armed read.
#include <algorithm>
#include <array>
#include <iterator>
#include <new>
#include <string_view>

#include "platforms/simulator/simulation/mag_reader.h"
#include "platforms/simulator/simulation/mag_state.h"

namespace {

using zuk::sim::MagCard;
using zuk::sim::mag_state;

// Tab, line feed and carriage return are written as character references;
// any other control byte cannot be carried by the card file.
bool file_can_carry(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && c != '\t' && c != '\n' && c != '\r';
  });
}

std::vector<MagCard>::iterator find_card(std::string_view name) {
  auto& cards = mag_state().cards;
  // The head (the back) first, as the list is searched.
  auto found = std::find_if(cards.rbegin(), cards.rend(), [&](const MagCard& c) { return c.name == name; });
  return found == cards.rend() ? cards.end() : std::prev(found.base());
}

const char* name_at_cursor() {
  const auto& s = mag_state();
  if (s.cursor >= s.cards.size()) return nullptr;
  return s.cards[s.cards.size() - 1 - s.cursor].name.c_str();
}

}  // namespace

void mag_set_conf_name(const char* path) { mag_state().confname = path != nullptr ? path : ""; }

int mag_card_add(const char* name, const char* track1, const char* track2, const char* track3, int save) {
  if (name == nullptr || *name == '\0' || !file_can_carry(name)) return -1;
  try {
    MagCard card{name, {}};
    bool any = false;
    const std::array<const char*, 3> given{track1, track2, track3};
    for (std::size_t i = 0; i < given.size(); ++i) {
      if (given[i] == nullptr || *given[i] == '\0') continue;
      if (!file_can_carry(given[i])) return -1;
      card.tracks[i] = given[i];
      any = true;
    }
    if (!any || find_card(card.name) != mag_state().cards.end()) return -1;
    mag_state().cards.push_back(std::move(card));
  } catch (const std::bad_alloc&) {
    return -1;  // nothing added
  }
  if (save != 0) static_cast<void>(zuk::sim::save_file());
  return 0;
}

void mag_card_del(const char* name) {
  if (name == nullptr) return;
  const auto card = find_card(name);
  if (card == mag_state().cards.end()) return;
  mag_state().cards.erase(card);
  static_cast<void>(zuk::sim::save_file());
}

const char* mag_card_first() {
  mag_state().cursor = 0;
  return name_at_cursor();
}

const char* mag_card_next() {
  auto& s = mag_state();
  if (s.cursor < s.cards.size()) ++s.cursor;
  return name_at_cursor();
}

void mag_card_swipe(const char* name) {
  auto& s = mag_state();
  if (!s.open || !s.pending || s.swiped || name == nullptr) return;
  const auto card = find_card(name);
  if (card == s.cards.end()) return;
  for (std::size_t i = 0; i < card->tracks.size(); ++i) {
    if ((s.tracks_wanted & (1U << i)) != 0) s.tracks[i] = card->tracks[i];
  }
  s.swiped = true;
}
