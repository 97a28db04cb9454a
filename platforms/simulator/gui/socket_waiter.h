// select() for a program whose only thread also keeps the windows alive.
#pragma once

#include <sys/select.h>

class SocketWaiter {
 public:
  // Arguments and result as select().
  int wait(int descriptorCount, fd_set* readFileDescriptors, fd_set* writeFileDescriptors,
           fd_set* exceptFileDescriptors, timeval* timeout) const;
};
