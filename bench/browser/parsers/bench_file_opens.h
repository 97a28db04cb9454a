// Counts the opens of files of one host directory as the host's file system
// sees them (inotify), so that a benchmark can tell how often a payment
// reads a table without touching the code it times. The events queue up in
// the kernel while the work runs; `take` drains them outside the timing.
// Closes are watched too, though not counted: the kernel merges an event
// into the same one queued just before it, so two opens of one file in a
// row would count once.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

class BenchFileOpens {
 public:
  explicit BenchFileOpens(const std::filesystem::path& dir) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0 || inotify_add_watch(fd_, dir.c_str(), IN_OPEN | IN_CLOSE) < 0) std::abort();
  }
  ~BenchFileOpens() { ::close(fd_); }
  BenchFileOpens(const BenchFileOpens&) = delete;
  BenchFileOpens& operator=(const BenchFileOpens&) = delete;

  // The opens since the last call, by file name; aborts when the kernel's
  // queue overflowed, since the counts would then be short.
  std::map<std::string, int> take() {
    std::map<std::string, int> opens;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got < 0 && errno == EAGAIN) break;
      if (got <= 0) std::abort();
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if ((event->mask & IN_Q_OVERFLOW) != 0) std::abort();
        if ((event->mask & IN_OPEN) != 0 && event->len > 0) ++opens[event->name];
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return opens;
  }

 private:
  int fd_ = -1;
};

// The host directory of the first regular file under `root` whose name ends
// with `suffix`; aborts when there is none.
inline std::filesystem::path bench_dir_of_file(const std::filesystem::path& root, const std::string& suffix) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.size() >= suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      return entry.path().parent_path();
  }
  std::abort();
}
