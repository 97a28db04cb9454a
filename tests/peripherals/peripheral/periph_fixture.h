// A simulated terminal (model 8550) whose key mapping and touch screen the
// test chooses, with the display opened as the browser's power-on does.
#pragma once

#include "peripherals/peripheral/peripheral.h"
#include "platforms/terminal/terminfo/terminal_info.h"
#include "tests/platforms/terminal/hmi_fixture.h"

class PeripheralTest : public HmiWrapperTest {
 protected:
  void terminal(KeyMappingMode keymap, bool touch) {
    start(8550, touch);
    terminal_info.keymap = keymap;
    terminal_info.capabilities = touch ? HW_TOUCHSCREEN : 0;
  }

  async_res wait(std::uint32_t mask, std::uint32_t timeout, int expected_rc = 0) {
    async_res res{};
    EXPECT_EQ(peripheral_wait(mask, timeout, &res), expected_rc);
    return res;
  }
};
