// A fresh simulated terminal for each window test: RAM state power-cycled,
// the toolkit's glue installed again, a desktop of 1280 x 1024, and the
// test's own directory.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "platforms/simulator/gui/qt_glue.h"
#include "platforms/simulator/gui/term_layout.h"
#include "platforms/simulator/gui/window_globals.h"
#include "platforms/simulator/simulation/eterm_layout.h"
#include "platforms/simulator/simulation/hmi_hooks.h"
#include "tests/platforms/simulator/gui/temp_dir_fixture.h"
#include "tests/support/power_cycle.h"

class WindowTest : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    zuk_test::power_cycle();
    sim_glue_install_windows();
    sinfo = {1280, 1024};
  }

  void TearDown() override {
    zuk_test::power_cycle();
    sim_glue_install_windows();
    sinfo = {0, 0};
    InTempDir::TearDown();
  }

  // The display of `model` started, with the built-in layout (no layout
  // file in the test's directory).
  static void start(int model) {
    etl.model = model;
    ASSERT_EQ(init_hmi(), 0);
    ASSERT_EQ(init_terminal_layout_config(), 0);
    ASSERT_EQ(etl.skinflag, 0);
  }

  // Hands the window system's events to the widgets.
  static void pump() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
};
