// The messages traced while a block runs, without the time and module
// columns of each line.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

class TraceLines {
 public:
  TraceLines() { ::testing::internal::CaptureStderr(); }
  ~TraceLines() {
    if (!taken_) ::testing::internal::GetCapturedStderr();
  }
  TraceLines(const TraceLines&) = delete;
  TraceLines& operator=(const TraceLines&) = delete;

  // "hh:mm:ss.mmm SIMUL      message": the message of each SIMUL line.
  std::vector<std::string> take() {
    taken_ = true;
    std::istringstream in(::testing::internal::GetCapturedStderr());
    std::vector<std::string> lines;
    constexpr std::size_t kPrefix = 25;
    for (std::string line; std::getline(in, line);)
      if (line.size() >= kPrefix && line.compare(13, 6, " SIMUL") == 0) lines.push_back(line.substr(kPrefix));
    return lines;
  }

 private:
  bool taken_ = false;
};
