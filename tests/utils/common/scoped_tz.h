// The host time zone (TZ) as a test sets it, and the previous one put back
// when the test is over, so that tests do not depend on the host's zone nor
// leave theirs to the next.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

class ScopedTz {
 public:
  ScopedTz() {
    if (const char* tz = std::getenv("TZ")) saved_ = tz;
  }
  explicit ScopedTz(const char* tz) : ScopedTz() { use(tz); }
  ~ScopedTz() {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  ScopedTz(const ScopedTz&) = delete;
  ScopedTz& operator=(const ScopedTz&) = delete;

  // A POSIX TZ value, e.g. "<+03>-3" for three hours east of UTC.
  static void use(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};
