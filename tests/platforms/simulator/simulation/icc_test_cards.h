// Simulated chip cards made by the tests, as the card file would give them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "platforms/simulator/simulation/icc_cards.h"

namespace icc_test {

inline tlv* add_item(icc_app& app, std::uint16_t tag, std::initializer_list<std::uint8_t> bytes) {
  return app.append(tag, std::span(bytes.begin(), bytes.size()));
}

// An application A0000000031010 labelled "VISA", priority 1, status 9000,
// with the working items the kernel writes.
inline icc_app& add_visa_app(icc_card& card) {
  icc_app& app = card.prepend_app();
  app.aid = add_item(app, 0x4F, {0xA0, 0x00, 0x00, 0x00, 0x03, 0x10, 0x10});
  app.aidName = add_item(app, 0x50, {'V', 'I', 'S', 'A'});
  app.cvm_list = add_item(app, 0x8E, {0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x03, 0x44, 0x03, 0x1E, 0x03});
  app.prior = add_item(app, 0x87, {0x01});
  app.tvr = add_item(app, 0x95, {1, 2, 3, 4, 5});
  app.tsi = add_item(app, 0x9B, {1, 2});
  app.ac = add_item(app, 0x9F26, {1, 2, 3, 4, 5, 6, 7, 8});
  app.cid = add_item(app, 0x9F27, {0x80});
  app.cvmr = add_item(app, 0x9F34, {1, 2, 3});
  app.un = add_item(app, 0x9F37, {1, 2, 3, 4});
  app.td = add_item(app, 0xDF31, {1});
  app.cv = add_item(app, 0xDF38, {1, 2, 3, 4});
  return app;
}

// Hands the simulator cards of these names, in file order, each with one
// application.
inline void use_cards(std::initializer_list<const char*> names) {
  icc_card* list = nullptr;
  for (const char* name : names) {
    auto* card = new icc_card;
    card->name = name;
    add_visa_app(*card);
    card->next = list;
    list = card;
  }
  zuk::sim::icc_set_cards(list);
}

}  // namespace icc_test
