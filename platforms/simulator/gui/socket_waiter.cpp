#include "platforms/simulator/gui/socket_waiter.h"

int SocketWaiter::wait(int descriptorCount, fd_set* readFileDescriptors, fd_set* writeFileDescriptors,
                       fd_set* exceptFileDescriptors, timeval* timeout) const {
  return ::select(descriptorCount, readFileDescriptors, writeFileDescriptors, exceptFileDescriptors, timeout);
}
