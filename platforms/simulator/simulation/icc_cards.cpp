/*
 * Ownership runs down two linked lists: freeing a list deletes each card, whose destructor deletes
 * its applications. Swapping in a new list goes through icc_remove first, while the old cards
 * still exist. The reset hook frees the list the same way but doesn't call icc_remove.
 */
#include "platforms/simulator/simulation/icc_cards.h"

#include <algorithm>
#include <utility>

#include "platforms/simulator/simulation/smc_reader.h"
#include "utils/common/module_state.h"

icc_card* icc_list = nullptr;

const tlv* icc_app::find(std::uint16_t tag) const {
  // Slots past tags_num still hold tag 0, so a search of the whole array could return an unused
  // one.
  const auto end = tags.begin() + tags_num;
  const auto it = std::find_if(tags.begin(), end, [tag](const tlv& item) { return item.tag == tag; });
  return it != end ? &*it : nullptr;
}

tlv* icc_app::append(std::uint16_t tag, std::span<const std::uint8_t> value) {
  // A value over 255 bytes is refused too, as length is one byte.
  if (tags_num == tags.size() || value.size() > 0xFF) return nullptr;
  tlv& item = tags[tags_num++];
  item.tag = tag;
  item.length = static_cast<std::uint8_t>(value.size());
  item.value = std::make_unique<std::uint8_t[]>(value.size() + 1);
  std::copy(value.begin(), value.end(), item.value.get());
  return &item;
}

icc_card::~icc_card() {
  while (apps != nullptr) delete std::exchange(apps, apps->next);
}

icc_app& icc_card::prepend_app() {
  auto* app = new icc_app;
  app->next = apps;
  apps = app;
  return *app;
}

namespace zuk::sim {

void icc_free_cards(icc_card* cards) {
  while (cards != nullptr) delete std::exchange(cards, cards->next);
}

void icc_set_cards(icc_card* cards) {
  icc_remove();
  icc_free_cards(std::exchange(icc_list, cards));
}

}  // namespace zuk::sim

namespace {

const zuk::StateReset reset_icc_cards{"icc_cards",
                                      [] { zuk::sim::icc_free_cards(std::exchange(icc_list, nullptr)); }};

}  // namespace
