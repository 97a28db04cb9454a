// The thread's CPU time as a clock: on a machine shared with other work, the
// pairs a benchmark times against each other are not stretched by the time
// the thread waits.
#pragma once

#include <chrono>
#include <ctime>

struct bench_cpu_clock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<bench_cpu_clock>;
  static time_point now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
  }
};
