// The barcode and signature channels: their devices are not driven yet, so
// every operation has nothing to do.
#include "platforms/terminal/async/async_channels.h"

int barcode_open(async_per_obj*) { return 0; }
void barcode_close(async_per_obj*) {}
int barcode_req(async_per_obj*) { return 0; }
int barcode_get(async_per_obj*, async_res*) { return 0; }
int barcode_cancel(async_per_obj*) { return 0; }
std::uint32_t barcode_wait_mask(async_per_obj*) { return 0x400; }

int signcapt_open(async_per_obj*) { return 0; }
void signcapt_close(async_per_obj*) {}
int signcapt_req(async_per_obj*) { return 0; }
int signcapt_get(async_per_obj*, async_res*) { return 0; }
int signcapt_cancel(async_per_obj*) { return 0; }
std::uint32_t signcapt_wait_mask(async_per_obj*) { return 0x400; }
