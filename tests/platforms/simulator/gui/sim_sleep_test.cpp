/*
 * Shows that waiting in sim_sleep, like a bare sim_process_events call, runs the Qt timers and
 * queued calls that are due.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "platforms/simulator/gui/glue/sim_glue.h"

namespace {

TEST(SimSleep, HandlesWindowEventsWhileItWaits) {
  int fired = 0;
  QTimer::singleShot(0, [&] { ++fired; });
  EXPECT_GE(sim_sleep(2), 2);
  EXPECT_EQ(fired, 1);

  QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ++fired; }, Qt::QueuedConnection);
  sim_process_events();
  EXPECT_EQ(fired, 2);
}

}  // namespace
