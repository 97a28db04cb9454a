// The kernel versions against a version the flow depends on.
#pragma once

// Kernel modules.
inline constexpr int EMV_MODULE_SELECTION = 1;
inline constexpr int EMV_MODULE_TRANSACTION = 2;

// Compares `version` ("NN.NNN": six characters, a full stop third) with the
// module's kernel version, read once per parser object: 1 when the kernel's
// is lower or the text malformed, 2 when equal, 3 when higher.
int CheckEmvVersion(int module, const char* version);
