// A store with a current service "Shop" whose scope is open, the service
// manager that names it, and a scripted message service for the other
// application.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/browser/services/manager/sm_fixture.h"
#include "tests/platforms/simulator/gui/glue/scripted_messages.h"
#include "tests/support/power_cycle.h"
#include "utils/cvmsg/varlist.h"

class PamTest : public ServiceManagerTest {
 protected:
  void SetUp() override {
    zuk_test::power_cycle();
    ServiceManagerTest::SetUp();
    platform.install();
    service_info* shop = add_service("Shop");
    ASSERT_NE(nullptr, shop);
    service_set_current_id(shop->id.c_str());
    scope = scope_of(shop->id.c_str());
    ASSERT_NE(nullptr, scope);
  }

  // A variable-list message holding the items in order (none: the signed
  // empty list).
  struct Item {
    const char* name;
    io_variable_type type;
    const void* value;
  };
  static std::vector<std::uint8_t> varlist(const std::vector<Item>& items) {
    std::vector<std::uint8_t> message(IOMSG_MAX_SIZE);
    varlist_writer writer;
    for (const Item& item : items)
      EXPECT_GT(writer.put(message, writer.last_offset(), item.name, item.type, item.value), 0) << item.name;
    message.resize(items.empty() ? IOMSG_HEADER_SIZE : writer.last_offset());
    if (items.empty()) buffer_sign(message, 0);
    return message;
  }

  // The items of a variable-list message: names and types.
  static std::vector<std::pair<std::string, int>> items_of(const std::vector<std::uint8_t>& message) {
    std::vector<std::pair<std::string, int>> items;
    const int rc = iomsg_parse(
        message.data(), static_cast<unsigned>(message.size()),
        [](const char* name, io_variable_type type, const void*, unsigned, void* user) {
          static_cast<std::vector<std::pair<std::string, int>>*>(user)->emplace_back(name, type);
        },
        &items);
    EXPECT_EQ(static_cast<int>(message.size()), rc);
    return items;
  }

  ScriptedMessages platform;
  tml_scope* scope = nullptr;
};
