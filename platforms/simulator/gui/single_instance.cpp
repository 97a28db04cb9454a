/*
 * Takes an exclusive lock on a per-user file and keeps the descriptor open for the guard's life,
 * because closing it gives the lock up.
 */
#include "platforms/simulator/gui/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>

#include <cerrno>

#include "utils/tracelog/tracelog.h"

namespace {

// "zuk started at" -> "<temp>/zuk_started_at.<uid>.lock".
std::string lock_file_for(std::string_view identifier) {
  std::string name(identifier);
  for (char& c : name)
    if (c == ' ' || c == '/') c = '_';
  const QByteArray dir = QDir::tempPath().toLocal8Bit();
  return std::string(dir.constData()) + "/" + name + "." + std::to_string(::getuid()) + ".lock";
}

}  // namespace

SingleInstanceGuard::SingleInstanceGuard(std::string_view identifier) : path_(lock_file_for(identifier)) {
  fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    // Without a lock file nobody can be refused; the simulator still runs.
    TRACE(SIMUL, "Single instance: cannot open %s (errno %d)", path_.c_str(), errno);
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
  // Only EWOULDBLOCK means another holder. After any other failure isRunning() stays false and the
  // start goes on without a lock. errno is tested before close(), which may change it.
  if (errno == EWOULDBLOCK) held_by_other_ = true;
  ::close(fd_);
  fd_ = -1;
}

SingleInstanceGuard::~SingleInstanceGuard() {
  if (fd_ >= 0) ::close(fd_);
}
