// Messages between the terminal's applications: a request handed to another
// application and its reply, in one exchange block.
#pragma once

#include <cstdint>

// A request in the first size_in bytes of buff, room for the reply after it.
struct app_inout_buffs {
  uint32_t size_in = 0;
  uint32_t size_out = 0;
  char* buff = nullptr;
};

// Hands the request to the application `app_name` and leaves its reply
// after the request, `size_out` being the reply's size. This build has no
// transport for it: nothing is exchanged and the reply is empty (0, with
// size_out 0).
int AppSendReceive(char* app_name, uint32_t timeout, app_inout_buffs* buffs);
