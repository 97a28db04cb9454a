// Call screens: the stack of calls to other services' interfaces, and calls
// of plug-ins.
#pragma once

#include "platforms/terminal/inter_app/inter_app.h"

struct CallScrProps;

// Runs the call; for a service call `next_uri` (129 bytes) receives the
// interface's page address, for a plug-in call it is left empty.
int CallDo(CallScrProps* props, char* next_uri);
// Ends the newest service call, the calling page's address into `uri`;
// -32652 when the stack is empty.
int CallVasEnd(char* uri);
// Frees every entry.
void CallsCancel();
