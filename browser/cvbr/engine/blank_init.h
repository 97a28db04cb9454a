// Blank-terminal initialisation from the gateway's initialisation service.
#pragma once

// 0, or a code of the blank-terminal table (-32511 .. -32501).
int blank_configure();
