// One offscreen widget application for every test of this program.
#include <gtest/gtest.h>

#include <QApplication>

#include "platforms/simulator/gui/qt_glue.h"

namespace {

class ApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "test_simgui";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
    sim_glue_install_windows();
  }
  // A test that ends the simulator (sim_exit) has closed the application
  // already.
  void TearDown() override {
    sim_glue_remove_windows();
    if (QCoreApplication::instance() == app_) delete app_;
    app_ = nullptr;
  }

 private:
  QApplication* app_ = nullptr;
};

[[maybe_unused]] const ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

}  // namespace
