// The single-instance guard: one running simulator per user on the machine,
// whatever directory it was started from. The guard is a lock on a file in
// the temporary directory named after the identifier; the lock goes with
// the process, and with a restart that replaces the process image (the file
// is not inherited), so the restarted program takes it again.
#pragma once

#include <string>
#include <string_view>

class SingleInstanceGuard {
 public:
  explicit SingleInstanceGuard(std::string_view identifier);
  SingleInstanceGuard(const SingleInstanceGuard&) = delete;
  SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;
  ~SingleInstanceGuard();

  // Another process holds the guard.
  bool isRunning() const { return held_by_other_; }

  // The lock file's path.
  const std::string& lock_path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool held_by_other_ = false;
};
