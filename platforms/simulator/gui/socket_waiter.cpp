#include "platforms/simulator/gui/socket_waiter.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

namespace {

constexpr long kPollMicroseconds = 1000;

}  // namespace

int SocketWaiter::wait(int descriptorCount, fd_set* readFileDescriptors, fd_set* writeFileDescriptors,
                       fd_set* exceptFileDescriptors, timeval* timeout) const {
  // No time limit when none is given or it is zero: until ready or failed.
  const bool limited = timeout != nullptr && (timeout->tv_sec > 0 || timeout->tv_usec > 0);
  const qint64 limit = limited ? static_cast<qint64>(timeout->tv_sec) * 1000 + timeout->tv_usec / 1000 : 0;
  QElapsedTimer stopwatch;
  stopwatch.start();
  fd_set reads{};
  fd_set writes{};
  fd_set excepts{};
  if (readFileDescriptors != nullptr) reads = *readFileDescriptors;
  if (writeFileDescriptors != nullptr) writes = *writeFileDescriptors;
  if (exceptFileDescriptors != nullptr) excepts = *exceptFileDescriptors;
  timeval own{};
  timeval* poll = timeout != nullptr ? timeout : &own;
  int result = 0;
  for (;;) {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
    if (readFileDescriptors != nullptr) *readFileDescriptors = reads;
    if (writeFileDescriptors != nullptr) *writeFileDescriptors = writes;
    if (exceptFileDescriptors != nullptr) *exceptFileDescriptors = excepts;
    poll->tv_sec = 0;
    poll->tv_usec = kPollMicroseconds;
    // This system's select writes the time left into its record; the
    // caller's keeps the poll's time-out, as the waiter's contract says.
    timeval round = *poll;
    result = ::select(descriptorCount, readFileDescriptors, writeFileDescriptors, exceptFileDescriptors, &round);
    if (result != 0) break;
    if (limited && stopwatch.elapsed() >= limit) break;
  }
  if (limited) {
    const qint64 left = std::max<qint64>(0, limit - stopwatch.elapsed());
    timeout->tv_sec = static_cast<time_t>(left / 1000);
    timeout->tv_usec = static_cast<suseconds_t>((left % 1000) * 1000);
  }
  return result;
}
