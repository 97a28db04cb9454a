// A fresh simulated file system per test (see psy_file_fixture.h), with the
// file wrappers' cut seam off at both ends of the test.
#pragma once

#include "platforms/terminal/filemngt/file_op_cut.h"
#include "tests/platforms/simulator/simulation/psy_file_fixture.h"

class TerminalFileTest : public PsyFileTest {
 protected:
  void SetUp() override {
    zuk::terminal::fileop_cut_clear();
    PsyFileTest::SetUp();
  }

  void TearDown() override {
    zuk::terminal::fileop_cut_clear();
    PsyFileTest::TearDown();
  }
};
