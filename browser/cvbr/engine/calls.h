// Call screens: the stack of calls to other services and plug-ins, and the
// exchange buffer of inter-application messages.
#pragma once

#include <cstdint>

struct CallScrProps;

// A request in the first size_in bytes of buff, room for the reply after it.
struct app_inout_buffs {
  uint32_t size_in = 0;
  uint32_t size_out = 0;
  char* buff = nullptr;
};

// Runs the call; for a service call `next_uri` (129 bytes) receives the
// interface's page address.
int CallDo(CallScrProps* props, char* next_uri);
// Ends the newest service call, the calling page's address into `uri`;
// -32652 when the stack is empty.
int CallVasEnd(char* uri);
// Frees every entry.
void CallsCancel();
