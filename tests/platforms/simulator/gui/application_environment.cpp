// One offscreen widget application for every test of this program.
#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

#include "platforms/simulator/gui/qt_glue.h"

namespace {

class ApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "test_simgui";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
    sim_glue_install_windows();
  }
  void TearDown() override {
    sim_glue_remove_windows();
    app_.reset();
  }

 private:
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace
